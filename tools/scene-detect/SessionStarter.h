#pragma once

#include <string>

#include "DetectorSession.h"
#include "LogReader.h"
#include "Options.h"

namespace scene_detect {

// Initializes the detector with the run's models and mode and, when that fails, says why on
// standard error as far as the library's log and the file system tell.
class SessionStarter {
 public:
  // true once the models are ready. After a timeout the process ends here: the library's opening
  // threads may still be blocked, and nothing may be destroyed under their feet.
  static bool start(DetectorSession& session, const std::string& model_dir, const Options& options,
                    const LogReader& library_lines);

 private:
  static void report_failure(const std::string& model_dir, const Options& options, const LogReader& library_lines);
};

}  // namespace scene_detect
