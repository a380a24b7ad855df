#pragma once

#include <string>
#include <vector>

#include "Annotator.h"
#include "BenchSummary.h"
#include "Evaluation.h"
#include "FrameSource.h"
#include "Options.h"
#include "ProgressBar.h"
#include "ResultPrinter.h"

namespace scene_detect {

// Where a run's results go: the text or JSON lines (or under --eval the verdicts) on standard
// output, the annotated copies, the closing summaries, and the messages on standard error, all
// without tearing the progress bar.
class FrameOutput {
 public:
  FrameOutput(const Options& options, ProgressBar& bar, Annotator& annotator);

  // The text output's first line: demo answers must never pass for a real network's.
  void models(const ModelsInUse& models) const;
  // "scene-detect: <message>" on standard error.
  void error(const std::string& message) const;
  // Under --json, the error line of an input on standard output.
  void json_error(const std::string& file, const std::string& message) const;

  // Prints one frame's result, counts it for the summaries and writes its annotated copy; false,
  // with the message printed, when the copy could not be written.
  bool frame(const FrameResult& result, const std::vector<std::string>* tags, const Frame& frame,
             const std::string& annotated_base);

  // The accuracy under --eval, and the benchmark's summary when a frame was measured.
  void finish(const RunFacts& facts, long done) const;

 private:
  void print(const std::string& text) const;
  bool annotate(const FrameResult& result, const Frame& frame, const std::string& annotated_base) const;

  const Options& options_;
  ProgressBar& bar_;
  Annotator& annotator_;
  const bool stdout_on_terminal_;
  Evaluation evaluation_;
  BenchSummary summary_;
};

}  // namespace scene_detect
