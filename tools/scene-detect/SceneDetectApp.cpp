#include "SceneDetectApp.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "BenchSummary.h"
#include "DetectorSession.h"
#include "FrameLoop.h"
#include "FrameOutput.h"
#include "InterruptCleanup.h"
#include "LibraryLog.h"
#include "LogReader.h"
#include "MemoryUsage.h"
#include "ModelLocation.h"
#include "Options.h"
#include "ProgressBar.h"
#include "RunInputs.h"
#include "RunSetup.h"
#include "SessionStarter.h"

namespace scene_detect {
namespace {

// Everything after the inputs are known: the detector's initialization, the frames, the output.
int run_frames(const Options& o, RunSetup& setup, const ModelLocation& models, const RunInputs& inputs) {
  ProgressBar bar(stderr, o.progress && !o.json && inputs.long_run() && isatty(STDERR_FILENO) == 1);
  const InterruptCleanup interrupt_cleanup(bar);
  // The logger reads these two until the session below is gone: they are declared before it.
  LogReader library_lines;
  LibraryLog::install(
      o.log, [&library_lines](const std::string& message) { library_lines.observe(message); },
      [&bar](const std::function<void()>& write) { bar.interrupt(write); });

  // The host runtime gives the reason of a failed open only when asked through its environment.
  if (o.log) setenv("KELVRA_HOST_VERBOSE", "1", 1);
  RunFacts facts;
  facts.before_init = MemoryUsage::now();
  DetectorSession session;
  if (!SessionStarter::start(session, models.library_dir(), o, library_lines)) return kExitInitFailed;
  facts.after_init = MemoryUsage::now();

  const ModelsInUse in_use = models.in_use(o.mode);
  FrameOutput output(o, bar, setup.annotator());
  FrameLoop loop(o, setup, session, library_lines, bar, output, in_use);
  output.models(in_use);
  loop.run(inputs);
  facts.open_ms = session.open_ms();
  facts.opens = library_lines.opens();
  facts.at_end = MemoryUsage::now();
  output.finish(facts, loop.done());
  if (loop.bad_metadata()) return kExitUsage;
  return loop.failures() > 0 ? kExitInputFailed : kExitOk;
}

// The run once the command line is good: what it reads before any frame, the models, the inputs.
int run_detector(const std::string& exe_path, const Options& o) {
  RunSetup setup(o);
  std::string setup_error;
  if (!setup.load(setup_error)) {
    std::fprintf(stderr, "scene-detect: %s\n", setup_error.c_str());
    return kExitUsage;
  }
  ModelLocation models;
  if (!models.resolve(o, exe_path)) return kExitInitFailed;
  const RunInputs inputs(o, setup.labelled());
  const int unreadable = inputs.report_errors(o.json);
  if (inputs.items().empty()) {
    std::fprintf(stderr, "scene-detect: nothing to process\n");
    return kExitInputFailed;
  }
  const int status = run_frames(o, setup, models, inputs);
  return status == kExitOk && unreadable > 0 ? kExitInputFailed : status;
}

}  // namespace

int run_scene_detect(const std::string& exe_path, const std::vector<std::string>& args) {
  const ParseResult parsed = parse_options(args);
  if (!parsed.ok) {
    std::fprintf(stderr, "scene-detect: %s\nTry 'scene-detect --help' for the options.\n", parsed.error.c_str());
    return kExitUsage;
  }
  const Options& o = parsed.options;
  if (o.help || o.version) {
    std::fputs((o.help ? usage_text() : version_text()).c_str(), stdout);
    return kExitOk;
  }
  return run_detector(exe_path, o);
}

}  // namespace scene_detect
