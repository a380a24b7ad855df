#pragma once

#include <string>
#include <vector>

#include "iudl/SceneDetectorAbstract.h"
#include "iudl/SceneInfo.h"

namespace scene_detect {

// One result record, with its text copied out of the library (whose pointers last only until
// the next execute).
struct Record {
  int category = 0;
  std::string text;
  int score = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The detector as the tool uses it: created through the C entry point, initialized with a model
// directory and mode, fed frames, asked for its records.
class DetectorSession {
 public:
  enum class InitResult { Ready, Refused, Failed, TimedOut };

  DetectorSession();
  ~DetectorSession();
  DetectorSession(const DetectorSession&) = delete;
  DetectorSession& operator=(const DetectorSession&) = delete;

  // Waits for the completion callback up to timeout_s seconds.
  InitResult initialize(const std::string& model_dir, iudl::Mode mode, double timeout_s);
  // From the initialize call to the arrival of the callback, in milliseconds.
  double open_ms() const { return open_ms_; }

  iudl::SceneDetectorAbstract& detector() { return *detector_; }

  // execute's result; ms receives the wall time of the call.
  int execute(char* buffer, int width, int height, int orientation, iudl::ImageFormat format, double& ms);

  // The records of the last frame, in reporting order.
  std::vector<Record> records();

  int model_version();

  // After a timeout the models may still be opening on the library's threads, and destroying the
  // detector would wait for them; the tool then leaves the process without destroying it.
  void abandon() { detector_ = nullptr; }

 private:
  iudl::SceneDetectorAbstract* detector_ = nullptr;
  double open_ms_ = 0;
};

}  // namespace scene_detect
