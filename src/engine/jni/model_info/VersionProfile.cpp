#include "model_info/VersionProfile.h"

#include <algorithm>

namespace {

using P = VersionProfile;

const std::vector<std::string> kDetectionOut = {"detection_out"};

// Categories 0 to 21.
const std::vector<int> kEarlyCategories = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                           11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
// 0 to 11, 13 to 15 and 18 to 38.
const std::vector<int> kV4Categories = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 14,
                                        15, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                                        31, 32, 33, 34, 35, 36, 37, 38};
// As v4, and 39.
const std::vector<int> kV5Categories = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13,
                                        14, 15, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                                        29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39};
const std::vector<int> kV5VideoCategories = {0, 1, 3, 4, 6, 7, 8, 10, 11, 15, 19, 20, 21, 27};

// clang-format off
const std::vector<VersionProfile> kProfiles = {
  // version, version ids, selected in, document, detector layers, categories, idle ms,
  // text-invalid first, Others_CH re-check, face re-check, person on text, face rule,
  // rules on final entities, tagger, frame tagger, logs creation
  {iudl::V2, {"v2"}, P::Modes::Any, "v2", kDetectionOut, kEarlyCategories, 1000,
   false, P::OthersChRecheck::Never, false, false, P::FaceRule::FaceAndPeopleArePerson,
   true, P::Tagger::V2, false, false},
  {iudl::V3, {"v3"}, P::Modes::Any, "v3", kDetectionOut, kEarlyCategories, 1000,
   false, P::OthersChRecheck::Never, false, false, P::FaceRule::Keep,
   false, P::Tagger::V3, false, false},
  {iudl::V4, {"v4"}, P::Modes::Any, "v4", kDetectionOut, kV4Categories, 0,
   false, P::OthersChRecheck::Always, true, false, P::FaceRule::Keep,
   false, P::Tagger::V4, false, false},
  {iudl::V5, {"v5"}, P::Modes::AllButVideo, "v5", kDetectionOut, kV5Categories, 0,
   false, P::OthersChRecheck::Always, true, false, P::FaceRule::Keep,
   false, P::Tagger::V5, false, false},
  {iudl::V5_VIDEO, {"v5"}, P::Modes::VideoOnly, "v5_video", kDetectionOut, kV5VideoCategories, 0,
   false, P::OthersChRecheck::Always, true, false, P::FaceRule::FaceIsPerson,
   false, P::Tagger::V5Video, false, false},
  {iudl::V6, {"v6", "v6mtk"}, P::Modes::Any, "v6", kDetectionOut, kV5Categories, 0,
   false, P::OthersChRecheck::OvxModeOnly, true, true, P::FaceRule::Keep,
   false, P::Tagger::V6, true, true},
  {iudl::V7, {"v7"}, P::Modes::Any, "v7", kDetectionOut, kV5Categories, 0,
   true, P::OthersChRecheck::OvxModeOnly, true, true, P::FaceRule::Keep,
   false, P::Tagger::V7, true, true},
  // No model selects it and it has no document of its own; its detector gives raw SSD outputs.
  {iudl::V6_ALT, {}, P::Modes::Any, nullptr, {"mbox_loc", "mbox_conf"}, {}, 0,
   false, P::OthersChRecheck::Never, false, false, P::FaceRule::Keep,
   false, P::Tagger::V6, true, true},
  {iudl::V8, {"v8"}, P::Modes::Any, "v8", {"output"}, kV5Categories, 0,
   true, P::OthersChRecheck::OvxModeOnly, true, true, P::FaceRule::Keep,
   false, P::Tagger::V8, true, true},
};

// What a value outside the enumeration means: nothing, though the networks are still built (with
// the SSD detector's layer) before the factory finds no tagger for it.
const VersionProfile kNoVersion = {
  static_cast<iudl::Version>(0), {}, P::Modes::Any, nullptr, kDetectionOut, {}, 0,
  false, P::OthersChRecheck::Never, false, false, P::FaceRule::Keep,
  false, P::Tagger::None, false, false};
// clang-format on

bool mode_selects(P::Modes modes, iudl::Mode mode) {
  switch (modes) {
    case P::Modes::Any:
      return true;
    case P::Modes::AllButVideo:
      return mode != iudl::OVX_VIDEO;
    case P::Modes::VideoOnly:
      return mode == iudl::OVX_VIDEO;
  }
  return false;
}

}  // namespace

const VersionProfile& VersionProfile::of(iudl::Version version) {
  for (const VersionProfile& p : kProfiles) {
    if (p.version == version) return p;
  }
  return kNoVersion;
}

const VersionProfile* VersionProfile::for_model(const std::string& version_id, iudl::Mode mode) {
  for (const VersionProfile& p : kProfiles) {
    const bool named =
        std::find(p.version_ids.begin(), p.version_ids.end(), version_id) != p.version_ids.end();
    if (named && mode_selects(p.selected_in, mode)) return &p;
  }
  return nullptr;
}

const std::vector<VersionProfile>& VersionProfile::all() { return kProfiles; }
