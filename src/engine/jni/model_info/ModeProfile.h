#pragma once

#include <cstring>

#include "iudl/ModeDescription.h"
#include "iudl/SceneTypes.h"

// Everything a working mode means inside the detector, one row per iudl::Mode beside the version
// profile: the modules it opens and those it configures (the public description, so that the
// integrators' documentation is the table the code runs on), whether camera face metadata turns
// into results, and on which thread initialization runs. Code asks the profile of the configured
// mode instead of comparing mode values.
struct ModeProfile {
  iudl::ModeDescription modules;
  // Face metadata handed in with a frame becomes Person, People or Face results.
  bool uses_face_metadata;
  // The factory call runs on the detector's own initialization thread and reports through its
  // result; otherwise it runs on the caller's thread and the networks report when they have opened.
  bool starts_on_own_thread;
  // The verifier answers alone, from its own taxonomy, whatever the tagger version.
  bool verifier;
  // Versions with a frame tagger use it: every tag of the frame with its score, no thresholds.
  bool frame_taggers;
  // Face and People results are dropped by the category rules (category none, score 0).
  bool drops_face_results;
  // A model's version string selects the video rows of the version profile ("v5" is V5_VIDEO).
  bool video_versions;
  // The versions whose Others_CH re-check is limited to some modes (v6 on) run it in this one.
  bool late_others_ch_recheck;

  bool opens(const char* module) const {
    for (int i = 0; i < modules.opened_count; ++i) {
      if (std::strcmp(modules.opened[i], module) == 0) return true;
    }
    return false;
  }

  // The row of a mode; a value outside the enumeration gets one too (the thread start, both
  // networks, no module configured), since the detector accepts any value.
  static const ModeProfile& of(iudl::Mode mode);
};
