/*
 * Writes results to stdout and errors to stderr without garbling the progress bar. Each frame
 * feeds the benchmark summary if it was timed, is printed as a score or as a result, and may then
 * be saved as an annotated picture. finish() prints totals gathered by those calls, so it belongs
 * after the last frame.
 */
#include "FrameOutput.h"

#include <unistd.h>

#include <cstdio>

#include "CameraBuffer.h"
#include "FrameRunner.h"

namespace scene_detect {

FrameOutput::FrameOutput(const Options& options, ProgressBar& bar, Annotator& annotator)
    : options_(options), bar_(bar), annotator_(annotator), stdout_on_terminal_(isatty(STDOUT_FILENO) == 1) {}

void FrameOutput::models(const ModelsInUse& models) const {
  if (options_.json) return;
  std::fputs(format_models_line(models).c_str(), stdout);
  std::fflush(stdout);
}

void FrameOutput::error(const std::string& message) const {
  bar_.interrupt([&message] { std::fprintf(stderr, "scene-detect: %s\n", message.c_str()); });
}

void FrameOutput::json_error(const std::string& file, const std::string& message) const {
  // Without JSON output nothing is printed here; the caller reports the same failure through
  // error().
  if (options_.json) std::fputs(format_json_error(file, message).c_str(), stdout);
}

void FrameOutput::print(const std::string& text) const {
  const auto write = [&text] {
    std::fputs(text.c_str(), stdout);
    // Output to a pipe or file is block buffered, so the flush lets a reader see each result as it
    // comes.
    std::fflush(stdout);
  };
  // Results on the bar's terminal must not share its row; elsewhere the bar stays.
  if (stdout_on_terminal_)
    bar_.interrupt(write);
  else
    write();
}

bool FrameOutput::frame(const FrameResult& r, const std::vector<std::string>* tags, const Frame& frame,
                        const std::string& annotated_base) {
  if (r.has_bench) summary_.add(r);
  // Labelled pictures print only their misses, since score() returns an empty string for a hit.
  // This takes precedence over the JSON setting.
  if (tags != nullptr) {
    print(evaluation_.score(r.file + (r.multi_frame ? " [frame " + std::to_string(r.frame) + "]" : ""), *tags,
                            r.records));
  } else {
    print(options_.json ? format_json(r, options_.top) : format_text(r, options_.top));
  }
  // False means just one thing, a copy that could not be written. Refused frames return true
  // because the caller has already counted them.
  return options_.annotate_dir.empty() || r.refused || annotate(r, frame, annotated_base);
}

bool FrameOutput::annotate(const FrameResult& r, const Frame& frame, const std::string& annotated_base) const {
  const cv::Mat bgr = CameraBuffer::to_bgr(frame.buffer.data(), frame.width, frame.height, frame.format);
  std::string write_error;
  if (annotator_.write(bgr, r, options_.top, Annotator::frame_path(annotated_base, frame.index, r.multi_frame),
                       write_error))
    return true;
  error(write_error);
  return false;
}

void FrameOutput::finish(const RunFacts& facts, long done) const {
  if (!options_.eval_file.empty()) std::fputs(evaluation_.summary().c_str(), stdout);
  // The benchmark lines need at least one handled frame, while the accuracy line above is printed
  // even for none.
  if (RunPlan::of(options_).bench && done > 0)
    std::fputs((options_.json ? summary_.json(facts) : summary_.text(facts)).c_str(), stdout);
}

}  // namespace scene_detect
