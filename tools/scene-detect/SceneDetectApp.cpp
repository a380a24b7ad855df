#include "SceneDetectApp.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <system_error>

#include "Annotator.h"
#include "BenchSummary.h"
#include "CameraBuffer.h"
#include "DetectorSession.h"
#include "Evaluation.h"
#include "FaceMetadata.h"
#include "FrameRunner.h"
#include "FrameSource.h"
#include "InputCollector.h"
#include "InterruptCleanup.h"
#include "LibraryLog.h"
#include "LogReader.h"
#include "MemoryUsage.h"
#include "MetadataDirectory.h"
#include "ModeScores.h"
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

// The lines a decoder printed, without empty ones.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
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

// The directory as the user named it (resolved) and each module's tag from its info file.
ModelsInUse models_in_use_of(const std::string& shown_dir, const std::string& model_dir, iudl::Mode mode) {
  ModelsInUse in_use;
  in_use.dir = shown_dir;
  for (const std::string& module : ModuleCheck::modules(mode)) {
    ModelsInUse::Module m;
    m.name = module;
    m.has_tag = ModuleCheck::tag(model_dir, module, m.tag);
    in_use.modules.push_back(m);
  }
  return in_use;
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
  if (o.help || o.version) {
    std::fputs((o.help ? usage_text() : version_text()).c_str(), stdout);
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
  // The metadata and the place of the copies are checked before anything is processed.
  Annotator annotator(o.annotate_dir);
  std::string setup_error;
  if ((!o.meta_dir.empty() && !MetadataDirectory::check(o.meta_dir, setup_error)) ||
      (!o.annotate_dir.empty() && !annotator.prepare(setup_error))) {
    std::fprintf(stderr, "scene-detect: %s\n", setup_error.c_str());
    return kExitUsage;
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
  const InterruptCleanup interrupt_cleanup(bar);
  const bool stdout_on_terminal = isatty(STDOUT_FILENO) == 1;
  LogReader library_lines;
  LibraryLog::install(
      o.log, [&library_lines](const std::string& message) { library_lines.observe(message); },
      [&bar](const std::function<void()>& write) { bar.interrupt(write); });

  // The host runtime gives the reason of a failed open only when asked through its environment.
  if (o.log) setenv("KELVRA_HOST_VERBOSE", "1", 1);
  RunFacts facts;
  facts.before_init = MemoryUsage::now();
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

  facts.after_init = MemoryUsage::now();
  const int model_version = session.model_version();
  FrameRunner runner(session, library_lines, RunPlan::of(o));
  BenchSummary summary;
  bool bad_metadata = false;
  // Demo answers must never pass for a real network's: every output names the networks.
  const ModelsInUse models_in_use = models_in_use_of(models.string(), model_dir, o.mode);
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
    std::vector<std::string> warnings = lines_of(decoder_output);
    for (const std::string& line : warnings) error_line(bar, "'" + item.path + "': " + line);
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
        bad_metadata = true;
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
      result.scores = ModeScores::reported(o.mode);
      result.models = models_in_use;
      // The decoder's warnings concern the picture, or a video's opening: its first frame.
      result.warnings = std::move(warnings);
      warnings.clear();
      runner.run(frame, meta, o.orientation, result);
      if (result.has_bench) {
        result.open_ms = session.open_ms();
        result.peak_rss_mib = MemoryUsage::now().peak_mib;
        summary.add(result);
      }
      if (result.refused) {
        error_line(bar, "'" + item.path + "'" + (multi ? " frame " + std::to_string(frame.index) : std::string()) +
                            ": refused by the library" + (result.refusal.empty() ? "" : ": " + result.refusal));
        ++failures;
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
      if (!o.annotate_dir.empty() && !result.refused) {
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
  if (RunPlan::of(o).bench && done > 0) {
    facts.open_ms = session.open_ms();
    facts.opens = library_lines.opens();
    facts.at_end = MemoryUsage::now();
    std::fputs((o.json ? summary.json(facts) : summary.text(facts)).c_str(), stdout);
  }
  if (bad_metadata) return kExitUsage;
  return failures > 0 ? kExitInputFailed : kExitOk;
}

}  // namespace scene_detect
