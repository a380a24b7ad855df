#include "model_info/VersionProfile.h"

#include <algorithm>

#include "model_info/ModeProfile.h"

namespace {

using P = VersionProfile;
using M = P::Modes;
using R = P::OthersChRecheck;
using F = P::FaceRule;
using T = P::Tagger;

std::vector<int> range(int first, int last) {
  std::vector<int> out;
  for (int c = first; c <= last; ++c) out.push_back(c);
  return out;
}

std::vector<int> concat(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const std::vector<std::string> kSsd = {"detection_out"};

const std::vector<int> kEarlyCategories = range(0, 21);
const std::vector<int> kV4Categories = concat({range(0, 11), {13, 14, 15}, range(18, 38)});
const std::vector<int> kV5Categories = concat({kV4Categories, {39}});
const std::vector<int> kV5VideoCategories = {0, 1, 3, 4, 6, 7, 8, 10, 11, 15, 19, 20, 21, 27};

// clang-format off
// text-invalid first, Others_CH re-check, face re-check, face text re-check, face rule, rules before records
const P::CoreRules kNoRules = {false, R::Never, false, false, F::Keep, false};
// Faces and people are persons, and they are so before their records are made.
const P::CoreRules kV2Rules = {false, R::Never, false, false, F::FaceAndPeopleArePerson, true};
const P::CoreRules kV4Rules = {false, R::Always, true, false, F::Keep, false};
const P::CoreRules kV5VideoRules = {false, R::Always, true, false, F::FaceIsPerson, false};
// From v6 on, the Others_CH re-check runs in mode OVX only, and a face is checked against text.
const P::CoreRules kV6Rules = {false, R::OvxModeOnly, true, true, F::Keep, false};
const P::CoreRules kV7Rules = {true, R::OvxModeOnly, true, true, F::Keep, false};

const std::vector<VersionProfile> kProfiles = {
  // version, version ids, selected in, document, detector layers, categories, idle ms, core rules,
  // tagger, frame tagger, logs creation
  {iudl::V2, {"v2"}, M::Any, "v2", kSsd, kEarlyCategories, 1000, kV2Rules, T::V2, false, false},
  {iudl::V3, {"v3"}, M::Any, "v3", kSsd, kEarlyCategories, 1000, kNoRules, T::V3, false, false},
  {iudl::V4, {"v4"}, M::Any, "v4", kSsd, kV4Categories, 0, kV4Rules, T::V4, false, false},
  {iudl::V5, {"v5"}, M::AllButVideo, "v5", kSsd, kV5Categories, 0, kV4Rules, T::V5, false, false},
  {iudl::V5_VIDEO, {"v5"}, M::VideoOnly, "v5_video", kSsd, kV5VideoCategories, 0, kV5VideoRules, T::V5Video,
   false, false},
  {iudl::V6, {"v6", "v6mtk"}, M::Any, "v6", kSsd, kV5Categories, 0, kV6Rules, T::V6, true, true},
  {iudl::V7, {"v7"}, M::Any, "v7", kSsd, kV5Categories, 0, kV7Rules, T::V7, true, true},
  // No model selects it and it has no document of its own; its detector gives raw SSD outputs.
  {iudl::V6_ALT, {}, M::Any, nullptr, {"mbox_loc", "mbox_conf"}, {}, 0, kNoRules, T::V6, true, true},
  {iudl::V8, {"v8"}, M::Any, "v8", {"output"}, kV5Categories, 0, kV7Rules, T::V8, true, true},
};

// What a value outside the enumeration means: nothing, though the networks are still built (with
// the SSD detector's layer) before the factory finds no tagger for it.
const VersionProfile kNoVersion = {
  static_cast<iudl::Version>(0), {}, M::Any, nullptr, kSsd, {}, 0, kNoRules, T::None, false, false};
// clang-format on

bool mode_selects(M modes, iudl::Mode mode) {
  switch (modes) {
    case M::Any:
      return true;
    case M::AllButVideo:
      return !ModeProfile::of(mode).video_versions;
    case M::VideoOnly:
      return ModeProfile::of(mode).video_versions;
  }
  return false;
}

}  // namespace

bool VersionProfile::CoreRules::checks_others_ch(iudl::Mode mode) const {
  switch (others_ch_recheck) {
    case R::Never:
      return false;
    case R::Always:
      return true;
    case R::OvxModeOnly:
      return ModeProfile::of(mode).late_others_ch_recheck;
  }
  return false;
}

const VersionProfile& VersionProfile::of(iudl::Version version) {
  for (const VersionProfile& p : kProfiles) {
    if (p.version == version) return p;
  }
  return kNoVersion;
}

const VersionProfile* VersionProfile::for_model(const std::string& version_id, iudl::Mode mode) {
  for (const VersionProfile& p : kProfiles) {
    const bool named = std::find(p.version_ids.begin(), p.version_ids.end(), version_id) != p.version_ids.end();
    if (named && mode_selects(p.selected_in, mode)) return &p;
  }
  return nullptr;
}

const std::vector<VersionProfile>& VersionProfile::all() { return kProfiles; }

iudl::Version VersionProfile::initial_version() { return iudl::V5; }
