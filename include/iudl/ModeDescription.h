#pragma once

#include "iudl/SceneTypes.h"

namespace iudl {

// What a working mode needs under the model directory and what its records carry, for those who
// install or check models. The library builds its own mode handling on this table, so what it
// says here and what initialize does cannot drift apart.
struct ModeDescription {
  // The networks the mode opens, each from the directory of its name under the model directory;
  // a mode fails to initialize when one of them does not open. Unused places are null.
  const char* opened[2];
  int opened_count;
  // The modules whose info files ("<module>_cnn.info") are read: their compute unit, precision,
  // model path and latency, and from the first of them the tagger version. An opened module not
  // listed here runs on the CPU in FLOAT16 from the model directory, whatever its info file says.
  const char* configured[2];
  int configured_count;
  // Whether the records carry the tag's score in percent; otherwise every score is 0.
  bool scores_reported;

  static constexpr ModeDescription of(Mode mode) {
    switch (mode) {
      case OVX:
        return {{"ovx_classifier", "ovx_detector"}, 2, {"ovx_classifier", "ovx_detector"}, 2, false};
      case CH:
        return {{"ovx_verifier", nullptr}, 1, {"ovx_verifier", nullptr}, 1, true};
      case OVX_VIDEO:
        // The detector opens as in OVX, but only the classifier's info file is read.
        return {{"ovx_classifier", "ovx_detector"}, 2, {"ovx_classifier", nullptr}, 1, false};
      case OVX_FRAME:
        return {{"ovx_classifier", "ovx_detector"}, 2, {"ovx_classifier", "ovx_detector"}, 2, true};
    }
    // A value outside the enumeration: both networks on their defaults, the version unchanged.
    return {{"ovx_classifier", "ovx_detector"}, 2, {nullptr, nullptr}, 0, true};
  }
};

}  // namespace iudl
