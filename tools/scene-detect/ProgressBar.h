#pragma once

#include <cstdio>
#include <string>

namespace scene_detect {

// A one-line progress bar on a terminal stream, redrawn in place. Disabled bars print nothing, so
// callers need not test whether the stream is a terminal each time.
class ProgressBar {
 public:
  ProgressBar(std::FILE* stream, bool enabled);
  ~ProgressBar();

  bool enabled() const { return enabled_; }
  // total 0: unknown; the bar then shows a count only.
  void update(long done, long total, const std::string& label);
  // Clears the line so that following messages start on an empty line.
  void clear();

 private:
  std::FILE* stream_;
  bool enabled_;
  bool drawn_ = false;
};

}  // namespace scene_detect
