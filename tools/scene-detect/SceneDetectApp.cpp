#include "SceneDetectApp.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <system_error>

#include "Annotator.h"
#include "CameraBuffer.h"
#include "DetectorSession.h"
#include "Evaluation.h"
#include "FaceMetadata.h"
#include "FrameSource.h"
#include "InputCollector.h"
#include "LibraryLog.h"
#include "LogReader.h"
#include "ModuleCheck.h"
#include "Options.h"
#include "ProgressBar.h"
#include "ResultPrinter.h"
#include "StderrCapture.h"

namespace fs = std::filesystem;

namespace scene_detect {
namespace {

void error_line(ProgressBar& bar, const std::string& message) {
  bar.interrupt([&message] { std::fprintf(stderr, "scene-detect: %s\n", message.c_str()); });
}

// The process's peak resident set so far.
double peak_resident_mib() {
  struct rusage usage {};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The metadata for one frame: the one file for all frames, or the frame's own file in the
// metadata directory (none is fine). false with a message for a file that exists but is broken.
bool frame_metadata(const Options& o, const FaceMetadata& shared, const InputItem& item, int frame, bool multi,
                    FaceMetadata& out, std::string& error) {
  if (!o.meta_file.empty()) {
    out = shared;
    return true;
  }
  out = FaceMetadata();
  if (o.meta_dir.empty()) return true;
  const std::string stem = fs::path(item.relative).replace_extension().string();
  std::vector<fs::path> candidates;
  if (multi) {
    // The frame number as it is, or padded as in the names of annotated copies.
    candidates.push_back(fs::path(o.meta_dir) / (stem + "_" + std::to_string(frame) + ".json"));
    candidates.push_back(fs::path(o.meta_dir) / (stem + Annotator::frame_suffix(frame) + ".json"));
  }
  candidates.push_back(fs::path(o.meta_dir) / (stem + ".json"));
  for (const fs::path& p : candidates) {
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return FaceMetadata::load(p.string(), out, error);
  }
  return true;
}

}  // namespace

std::string default_models_dir(const std::string& exe_path) {
  std::error_code ec;
  fs::path exe = fs::canonical(exe_path, ec);
  if (ec) exe = fs::absolute(exe_path, ec);
  return (exe.parent_path().parent_path() / "share" / "scene-detect" / "models" / "demo").string();
}

int run_scene_detect(const std::string& exe_path, const std::vector<std::string>& args) {
  const ParseResult parsed = parse_options(args);
  if (!parsed.ok) {
    std::fprintf(stderr, "scene-detect: %s\nTry 'scene-detect --help' for the options.\n", parsed.error.c_str());
    return kExitUsage;
  }
  const Options& o = parsed.options;
  if (o.help) {
    std::fputs(usage_text().c_str(), stdout);
    return kExitOk;
  }

  FaceMetadata shared_meta;
  if (!o.meta_file.empty()) {
    std::string error;
    if (!FaceMetadata::load(o.meta_file, shared_meta, error)) {
      std::fprintf(stderr, "scene-detect: %s\n", error.c_str());
      return kExitUsage;
    }
  }
  if (!o.meta_dir.empty()) {
    std::error_code ec;
    if (!fs::is_directory(o.meta_dir, ec)) {
      std::fprintf(stderr, "scene-detect: --meta-dir '%s' is not a directory\n", o.meta_dir.c_str());
      return kExitUsage;
    }
  }

  std::vector<Evaluation::Picture> labelled;
  if (!o.eval_file.empty()) {
    std::string error;
    if (!Evaluation::load(o.eval_file, labelled, error)) {
      std::fprintf(stderr, "scene-detect: %s\n", error.c_str());
      return kExitUsage;
    }
  }

  // The library appends module names to the model path as it stands, and takes any path with a
  // "." in it for a model file: hand it an absolute directory path that ends in "/".
  const std::string given_models = o.models.empty() ? default_models_dir(exe_path) : o.models;
  std::error_code ec;
  const fs::path models = fs::canonical(given_models, ec);
  if (ec || !fs::is_directory(models, ec)) {
    std::fprintf(stderr, "scene-detect: model directory '%s' does not exist or is not a directory\n",
                 given_models.c_str());
    return kExitInitFailed;
  }
  std::string model_dir = models.string();
  if (model_dir.back() != '/') model_dir += '/';
  if (model_dir.find('.') != std::string::npos) {
    std::fprintf(stderr,
                 "scene-detect: warning: the model directory path '%s' contains a '.', which the library takes "
                 "for a model file name; modules whose info file gives no \"model_path\" will not open\n",
                 model_dir.c_str());
  }
  for (const std::string& module : ModuleCheck::modules(o.mode)) {
    if (!fs::exists(fs::path(model_dir) / module, ec)) {
      std::fprintf(stderr, "scene-detect: warning: no module '%s' in '%s' (mode %s needs it)\n", module.c_str(),
                   model_dir.c_str(), mode_name(o.mode));
    }
  }

  InputList inputs;
  // Under --eval, the acceptable tags of every item, from the labels line that named it.
  std::vector<const std::vector<std::string>*> item_tags;
  if (o.eval_file.empty()) {
    inputs = collect_inputs(o.inputs, o.raw);
  } else {
    for (const Evaluation::Picture& p : labelled) {
      InputList one = collect_inputs({p.path}, o.raw);
      inputs.items.insert(inputs.items.end(), one.items.begin(), one.items.end());
      inputs.errors.insert(inputs.errors.end(), one.errors.begin(), one.errors.end());
      item_tags.resize(inputs.items.size(), &p.tags);
    }
  }
  int failures = 0;
  for (const InputError& e : inputs.errors) {
    std::fprintf(stderr, "scene-detect: cannot read '%s': %s\n", e.path.c_str(), e.message.c_str());
    if (o.json) std::fputs(format_json_error(e.path, e.message).c_str(), stdout);
    ++failures;
  }
  if (inputs.items.empty()) {
    std::fprintf(stderr, "scene-detect: nothing to process\n");
    return kExitInputFailed;
  }

  bool long_run = inputs.items.size() > 1;
  for (const InputItem& item : inputs.items) long_run = long_run || item.kind == InputKind::Video;
  ProgressBar bar(stderr, o.progress && !o.json && long_run && isatty(STDERR_FILENO) == 1);
  const bool stdout_on_terminal = isatty(STDOUT_FILENO) == 1;
  LogReader library_lines;
  LibraryLog::install(
      o.log, [&library_lines](const std::string& message) { library_lines.observe(message); },
      [&bar](const std::function<void()>& write) { bar.interrupt(write); });

  // The host runtime gives the reason of a failed open only when asked through its environment.
  if (o.log) setenv("KELVRA_HOST_VERBOSE", "1", 1);
  DetectorSession session;
  switch (session.initialize(model_dir, o.mode, o.timeout_s)) {
    case DetectorSession::InitResult::Ready:
      break;
    case DetectorSession::InitResult::Refused:
      std::fprintf(stderr, "scene-detect: the library refused to initialize with '%s'\n", model_dir.c_str());
      return kExitInitFailed;
    case DetectorSession::InitResult::Failed: {
      // The library names the modules that failed in its log; the reason is on the file system
      // or, with --log, in the host runtime's own lines.
      std::vector<std::string> failed = library_lines.failed_modules();
      if (failed.empty()) failed = ModuleCheck::modules(o.mode);
      std::string reasons;
      for (const std::string& module : failed) {
        reasons += (reasons.empty() ? ": " : "; ") + module + ": " + ModuleCheck::problem(model_dir, module);
      }
      std::fprintf(stderr, "scene-detect: the models in '%s' did not initialize (mode %s)%s; %s\n", model_dir.c_str(),
                   mode_name(o.mode), reasons.c_str(), o.log ? "the log above says more" : "run with --log to see why");
      return kExitInitFailed;
    }
    case DetectorSession::InitResult::TimedOut:
      std::fprintf(stderr, "scene-detect: the models in '%s' did not report within %g s (mode %s)\n", model_dir.c_str(),
                   o.timeout_s, mode_name(o.mode));
      std::fflush(stdout);
      std::fflush(stderr);
      // The library's opening threads may still be blocked; destroying the detector would wait
      // for them, and leaving through exit() would run destructors under their feet.
      session.abandon();
      std::_Exit(kExitInitFailed);
  }

  Annotator annotator(o.annotate_dir);
  const int model_version = session.model_version();
  // Demo answers must never pass for a real network's: every output names the networks.
  ModelsInUse models_in_use;
  models_in_use.dir = models.string();
  for (const std::string& module : ModuleCheck::modules(o.mode)) {
    ModelsInUse::Module m;
    m.name = module;
    m.has_tag = ModuleCheck::tag(model_dir, module, m.tag);
    models_in_use.modules.push_back(m);
  }
  if (!o.json) {
    std::fputs(format_models_line(models_in_use).c_str(), stdout);
    std::fflush(stdout);
  }
  Evaluation evaluation;

  long done = 0;
  long total = 0;
  for (std::size_t i = 0; i < inputs.items.size(); ++i) {
    const InputItem& item = inputs.items[i];
    FrameSource source;
    std::string error;
    bool opened = false;
    // Decoder warnings name no file: they are caught and printed under the input's name. Library
    // log lines on other threads wait meanwhile, so that none is taken for a decoder's.
    std::string decoder_output;
    bar.exclusive([&] { decoder_output = StderrCapture::run([&] { opened = source.open(item, o, error); }); });
    std::istringstream decoder_lines(decoder_output);
    for (std::string line; std::getline(decoder_lines, line);) {
      if (!line.empty()) error_line(bar, "'" + item.path + "': " + line);
    }
    if (!opened) {
      error_line(bar, "cannot read '" + item.path + "': " + error + (item.from_directory ? " (skipped)" : ""));
      if (o.json) std::fputs(format_json_error(item.path, error).c_str(), stdout);
      ++failures;
      continue;
    }
    // Pictures count one frame each; a video adds its frames once it is opened.
    total = static_cast<long>(inputs.items.size()) - static_cast<long>(i) + done - 1 +
            (source.expected_frames() > 0 ? source.expected_frames() : 1);
    const bool multi = item.kind != InputKind::Image;
    const std::string annotated_base = o.annotate_dir.empty() ? std::string() : annotator.reserve(item);
    Frame frame;
    while (source.next(frame, error)) {
      bar.update(done, total, item.relative);
      FaceMetadata meta;
      std::string meta_error;
      if (!frame_metadata(o, shared_meta, item, frame.index, multi, meta, meta_error)) {
        error_line(bar, meta_error + " (frame sent without metadata)");
        ++failures;
      }
      FrameResult result;
      result.file = item.path;
      result.frame = frame.index;
      result.multi_frame = multi;
      result.width = frame.width;
      result.height = frame.height;
      result.format = format_name(frame.format);
      result.orientation = o.orientation;
      result.mode = mode_name(o.mode);
      result.model_version = model_version;
      result.models = models_in_use;
      std::vector<double> times;
      std::vector<std::vector<NetworkTime>> networks;
      const int warmup = o.bench > 0 ? o.warmup : 0;
      const int runs = warmup + (o.bench > 0 ? o.bench : 1);
      for (int run = 0; run < runs; ++run) {
        // The detector forgets face metadata after every frame, so each run gets it again.
        meta.send(session.detector());
        library_lines.start_run();
        double ms = 0;
        result.executed =
            session.execute(frame.buffer.data(), frame.width, frame.height, o.orientation, frame.format, ms);
        if (run < warmup) {
          result.warmup_ms.push_back(ms);
        } else {
          times.push_back(ms);
          networks.push_back(library_lines.run());
        }
      }
      result.execute_ms = times.back();
      if (o.bench > 0) {
        result.has_bench = true;
        result.bench = bench_stats(times);
        result.execute_ms = result.bench.median_ms;
        result.networks = network_stats(networks);
        result.open_ms = session.open_ms();
        result.peak_rss_mib = peak_resident_mib();
      }
      result.records = session.records();
      std::string printed;
      if (!item_tags.empty()) {
        printed = evaluation.score(item.path + (multi ? " [frame " + std::to_string(frame.index) + "]" : ""),
                                   *item_tags[i], result.records);
      } else {
        printed = o.json ? format_json(result, o.top) : format_text(result, o.top);
      }
      const auto print = [&printed] {
        std::fputs(printed.c_str(), stdout);
        std::fflush(stdout);
      };
      // Results on the bar's terminal must not share its row; elsewhere the bar stays.
      if (stdout_on_terminal)
        bar.interrupt(print);
      else
        print();
      if (!o.annotate_dir.empty()) {
        const cv::Mat bgr = CameraBuffer::to_bgr(frame.buffer.data(), frame.width, frame.height, frame.format);
        std::string write_error;
        if (!annotator.write(bgr, result, o.top, Annotator::frame_path(annotated_base, frame.index, multi),
                             write_error)) {
          error_line(bar, write_error);
          ++failures;
        }
      }
      ++done;
    }
    if (!error.empty()) {
      error_line(bar, "'" + item.path + "': " + error);
      if (o.json) std::fputs(format_json_error(item.path, error).c_str(), stdout);
      ++failures;
    }
  }
  bar.finish(done, total);
  if (!o.eval_file.empty()) std::fputs(evaluation.summary().c_str(), stdout);
  if (o.bench > 0 && !o.json && done > 0) {
    std::string opens;
    for (const NetworkTime& t : library_lines.opens()) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "%s%s %.2f ms", opens.empty() ? "" : ", ", t.name.c_str(), t.ms);
      opens += buf;
    }
    std::printf("benchmark: models opened in %.2f ms (initialize to callback%s%s), peak resident memory %.1f MiB\n",
                session.open_ms(), opens.empty() ? "" : "; as logged: ", opens.c_str(), peak_resident_mib());
  }
  return failures > 0 ? kExitInputFailed : kExitOk;
}

}  // namespace scene_detect
