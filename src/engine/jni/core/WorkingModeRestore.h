#pragma once

#include "tagger/WorkingMode.h"
#include "tagger/base_tagger.h"

namespace iudl {

// Puts a tagger back into the detector's working mode however the call in between ends.
class WorkingModeRestore {
 public:
  WorkingModeRestore(BaseTagger& tagger, WorkingMode mode) : tagger_(tagger), mode_(mode) {}
  ~WorkingModeRestore() { tagger_.set_working_mode(mode_); }
  WorkingModeRestore(const WorkingModeRestore&) = delete;
  WorkingModeRestore& operator=(const WorkingModeRestore&) = delete;

 private:
  BaseTagger& tagger_;
  WorkingMode mode_;
};

}  // namespace iudl
