#pragma once

#include <string>
#include <vector>

#include "iudl/SceneTypes.h"

// Everything a tagger version means, in one row per iudl::Version: which installed models select
// it, its taxonomy document, the detector's output layers, the categories it can answer, its idle
// time, the core's re-checks and rules that apply to it, and the tagger class the factory builds.
// Code asks the profile of the configured version instead of comparing version values.
struct VersionProfile {
  // The modes in which a model version string selects the row.
  enum class Modes { Any, AllButVideo, VideoOnly };
  // When a Person or People result is checked against the scene-only pass for "Others_CH".
  enum class OthersChRecheck { Never, Always, OvxModeOnly };
  // What the category rules make of Face and People entities (outside mode CH).
  enum class FaceRule { Keep, FaceAndPeopleArePerson, FaceIsPerson };
  // The tagger class the factory builds (with its frame variant in mode OVX_FRAME, if it has one).
  enum class Tagger { None, V2, V3, V4, V5, V5Video, V6, V7, V8 };

  // The detector core's own rules for the frames of a version.
  struct CoreRules {
    bool text_invalid_first;            // a scene-only pass runs first; a leading text-invalid ends the frame
    OthersChRecheck others_ch_recheck;  // also decides the Person/People on Text re-check
    bool face_recheck;                  // face-derived results are checked with the tagger
    bool face_text_recheck;             // ... first against text regions found by the region pass
    FaceRule face_rule;
    bool rules_before_records;  // the category rules apply once more, before the records are made

    // Whether a Person or People result of a frame in this mode is checked for "Others_CH".
    bool checks_others_ch(iudl::Mode mode) const;
  };

  iudl::Version version;
  std::vector<std::string> version_ids;  // the info files' "version_id" texts that select it
  Modes selected_in;
  const char* document;  // taxonomy document name; nullptr when the version has none
  std::vector<std::string> detector_layers;
  std::vector<int> supported_categories;
  int idle_time_ms;
  CoreRules core;
  Tagger tagger;
  bool frame_tagger;          // has a frame variant for mode OVX_FRAME
  bool logs_tagger_creation;  // the factory logs the mode and version it builds for

  // The row of a version; a value without one gets a profile that means nothing (no document, no
  // categories, no tagger).
  static const VersionProfile& of(iudl::Version version);
  // The row an installed model's version string selects in a mode, or nullptr.
  static const VersionProfile* for_model(const std::string& version_id, iudl::Mode mode);
  static const std::vector<VersionProfile>& all();
  // The version a configuration holds before any model has selected one.
  static iudl::Version initial_version();
};
