/*
 * Drives a run input by input: open() readies a source, input() pulls its frames, and frame()
 * takes each through metadata, execution, timings and records to the output. A failing input or
 * frame is reported and counted, and the run goes on with the next one. The done and total
 * counters feed the progress bar, and done also tells the caller how many frames were handled.
 */
#include "FrameLoop.h"

#include <sstream>
#include <utility>

#include "EnumNames.h"
#include "MemoryUsage.h"
#include "ModeScores.h"
#include "StderrCapture.h"

namespace scene_detect {
namespace {

// The lines a decoder printed, without empty ones.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

// The runner is given timings_, so that member has to stay declared before runner_, since members
// are constructed in declaration order. The model version is read once here and copied into each
// result.
FrameLoop::FrameLoop(const Options& options, RunSetup& setup, DetectorSession& session, LogReader& library_lines,
                     ProgressBar& bar, FrameOutput& output, ModelsInUse models)
    : options_(options),
      setup_(setup),
      session_(session),
      bar_(bar),
      output_(output),
      models_(std::move(models)),
      model_version_(session.model_version()),
      runner_(session, library_lines, RunPlan::of(options), timings_) {}

void FrameLoop::run(const RunInputs& inputs) {
  for (std::size_t i = 0; i < inputs.items().size(); ++i) input(inputs, i);
  bar_.finish(done_, total_);
}

void FrameLoop::failed(const InputItem& item, const std::string& error) {
  output_.json_error(item.path, error);
  ++failures_;
}

bool FrameLoop::open(const InputItem& item, FrameSource& source, std::vector<std::string>& warnings) {
  std::string error;
  bool opened = false;
  // Decoder warnings name no file: they are caught and printed under the input's name. Library
  // log lines on other threads wait meanwhile, so that none is taken for a decoder's.
  std::string decoder_output;
  // The nested lambdas fill opened and error by reference while the decoder's text comes back as
  // the return value, so a failed open still has its warnings printed first.
  bar_.exclusive([&] { decoder_output = StderrCapture::run([&] { opened = source.open(item, options_, error); }); });
  warnings = lines_of(decoder_output);
  for (const std::string& line : warnings) output_.error("'" + item.path + "': " + line);
  if (!opened) {
    output_.error("cannot read '" + item.path + "': " + error + (item.from_directory ? " (skipped)" : ""));
    failed(item, error);
  }
  return opened;
}

void FrameLoop::input(const RunInputs& inputs, std::size_t i) {
  const InputItem& item = inputs.items()[i];
  FrameSource source;
  std::vector<std::string> warnings;
  if (!open(item, source, warnings)) return;
  // Pictures count one frame each; a video adds its frames once it is opened.
  total_ = static_cast<long>(inputs.items().size()) - static_cast<long>(i) + done_ - 1 +
           (source.expected_frames() > 0 ? source.expected_frames() : 1);
  // Reserved once per input, so the frames of a video share one base name.
  const std::string annotated_base = options_.annotate_dir.empty() ? std::string() : setup_.annotator().reserve(item);
  Frame frame;
  std::string error;
  while (source.next(frame, error)) {
    bar_.update(done_, total_, item.relative);
    // The local variable frame hides the method of that name, hence the explicit this.
    this->frame(item, inputs.tags(i), frame, warnings, annotated_base);
    ++done_;
  }
  // next() returns false at the end of an input as well as on a failure; only the error text tells
  // them apart. Frames read before the failure stay counted in done_.
  if (!error.empty()) {
    output_.error("'" + item.path + "': " + error);
    failed(item, error);
  }
}

FrameResult FrameLoop::describe(const InputItem& item, const Frame& frame) const {
  FrameResult result;
  result.file = item.path;
  result.frame = frame.index;
  // Decided by the kind of input and not by its length, so a video with a single frame is still
  // labelled with its frame number.
  result.multi_frame = item.kind != InputKind::Image;
  result.width = frame.width;
  result.height = frame.height;
  result.format = format_name(frame.format);
  result.orientation = options_.orientation;
  result.mode = mode_name(options_.mode);
  result.model_version = model_version_;
  result.scores = ModeScores::reported(options_.mode);
  result.models = models_;
  return result;
}

void FrameLoop::frame(const InputItem& item, const std::vector<std::string>* tags, Frame& frame,
                      std::vector<std::string>& warnings, const std::string& annotated_base) {
  FrameResult result = describe(item, frame);
  FaceMetadata meta;
  std::string meta_error;
  // Broken metadata does not stop the frame. It sets a flag of its own and leaves failures_ as it
  // is.
  if (!setup_.frame_metadata(item, frame.index, result.multi_frame, meta, meta_error)) {
    output_.error(meta_error + " (frame sent without metadata)");
    bad_metadata_ = true;
  }
  // The decoder's warnings concern the picture, or a video's opening: its first frame.
  result.warnings = std::move(warnings);
  // A moved-from vector has unspecified contents. Clearing the caller's vector makes sure later
  // frames of the input carry no warnings.
  warnings.clear();
  runner_.run(frame, meta, options_.orientation, result);
  timings_.report(result);
  if (result.has_bench) {
    result.open_ms = session_.open_ms();
    result.peak_rss_mib = MemoryUsage::now().peak_mib;
  }
  // A refused frame is counted here and still passed to the output, which makes no annotated copy
  // of it and so does not count it a second time.
  if (result.refused) {
    output_.error("'" + item.path + "'" + (result.multi_frame ? " frame " + std::to_string(frame.index) : "") +
                  ": refused by the library" + (result.refusal.empty() ? "" : ": " + result.refusal));
    ++failures_;
  }
  // Copied out now because the library's text pointers last only until the next execute.
  result.records = session_.records();
  if (!output_.frame(result, tags, frame, annotated_base)) ++failures_;
}

}  // namespace scene_detect
