#include "SessionStarter.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "EnumNames.h"
#include "ExitStatus.h"
#include "ModuleCheck.h"

namespace scene_detect {

bool SessionStarter::start(DetectorSession& session, const std::string& model_dir, const Options& o,
                           const LogReader& library_lines) {
  switch (session.initialize(model_dir, o.mode, o.timeout_s)) {
    case DetectorSession::InitResult::Ready:
      return true;
    case DetectorSession::InitResult::Refused:
      std::fprintf(stderr, "scene-detect: the library refused to initialize with '%s'\n", model_dir.c_str());
      return false;
    case DetectorSession::InitResult::Failed:
      report_failure(model_dir, o, library_lines);
      return false;
    case DetectorSession::InitResult::TimedOut:
      std::fprintf(stderr, "scene-detect: the models in '%s' did not report within %g s (mode %s)\n", model_dir.c_str(),
                   o.timeout_s, mode_name(o.mode));
      std::fflush(stdout);
      std::fflush(stderr);
      // Destroying the detector would wait for the opening threads, and leaving through exit()
      // would run destructors under their feet.
      session.abandon();
      std::_Exit(kExitInitFailed);
  }
  return false;
}

void SessionStarter::report_failure(const std::string& model_dir, const Options& o, const LogReader& library_lines) {
  // The library names the modules that failed in its log; the reason is on the file system or,
  // with --log, in the host runtime's own lines.
  std::vector<std::string> failed = library_lines.failed_modules();
  if (failed.empty()) failed = ModuleCheck::modules(o.mode);
  std::string reasons;
  for (const std::string& module : failed) {
    reasons += (reasons.empty() ? ": " : "; ") + module + ": " + ModuleCheck::problem(model_dir, module);
  }
  std::fprintf(stderr, "scene-detect: the models in '%s' did not initialize (mode %s)%s; %s\n", model_dir.c_str(),
               mode_name(o.mode), reasons.c_str(), o.log ? "the log above says more" : "run with --log to see why");
}

}  // namespace scene_detect
