#include "model_info/ModeProfile.h"

namespace {

using D = iudl::ModeDescription;

// clang-format off
// modules, face metadata, own thread, verifier, frame taggers, drops face results, video versions,
// late Others_CH re-check
constexpr ModeProfile kOvx = {D::of(iudl::OVX), true, false, false, false, false, false, true};
constexpr ModeProfile kCh = {D::of(iudl::CH), false, true, true, false, true, false, false};
constexpr ModeProfile kOvxVideo = {D::of(iudl::OVX_VIDEO), true, false, false, false, false, true, false};
constexpr ModeProfile kOvxFrame = {D::of(iudl::OVX_FRAME), false, false, false, true, false, false, false};
constexpr ModeProfile kOther = {D::of(static_cast<iudl::Mode>(-1)), false, true, false, false, false, false, false};
// clang-format on

}  // namespace

const ModeProfile& ModeProfile::of(iudl::Mode mode) {
  switch (mode) {
    case iudl::OVX:
      return kOvx;
    case iudl::CH:
      return kCh;
    case iudl::OVX_VIDEO:
      return kOvxVideo;
    case iudl::OVX_FRAME:
      return kOvxFrame;
  }
  return kOther;
}
