#pragma once

#include <string>
#include <vector>

#include "DetectorSession.h"
#include "FrameOutput.h"
#include "FrameRunner.h"
#include "FrameSource.h"
#include "LogReader.h"
#include "Options.h"
#include "ProgressBar.h"
#include "ResultPrinter.h"
#include "RunInputs.h"
#include "RunSetup.h"
#include "RunTimings.h"

namespace scene_detect {

// Goes through the frames of every input once the detector is ready: reads each frame, hands it
// to the runner with its metadata, and passes what came of it to the output.
class FrameLoop {
 public:
  FrameLoop(const Options& options, RunSetup& setup, DetectorSession& session, LogReader& library_lines,
            ProgressBar& bar, FrameOutput& output, ModelsInUse models);

  void run(const RunInputs& inputs);

  long done() const { return done_; }
  // Inputs that could not be read, frames refused and copies not written.
  int failures() const { return failures_; }
  // Some frame's metadata file exists but is broken.
  bool bad_metadata() const { return bad_metadata_; }

 private:
  void input(const RunInputs& inputs, std::size_t i);
  bool open(const InputItem& item, FrameSource& source, std::vector<std::string>& warnings);
  void frame(const InputItem& item, const std::vector<std::string>* tags, Frame& frame,
             std::vector<std::string>& warnings, const std::string& annotated_base);
  // What is known of the frame before it is run.
  FrameResult describe(const InputItem& item, const Frame& frame) const;
  void failed(const InputItem& item, const std::string& error);

  const Options& options_;
  RunSetup& setup_;
  DetectorSession& session_;
  ProgressBar& bar_;
  FrameOutput& output_;
  const ModelsInUse models_;
  const int model_version_;
  RunTimings timings_;
  FrameRunner runner_;
  long done_ = 0;
  long total_ = 0;
  int failures_ = 0;
  bool bad_metadata_ = false;
};

}  // namespace scene_detect
