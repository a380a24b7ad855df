/*
 * Pairs enumeration values with the words used for them and hands the pairs out through accessors
 * that return references to tables. The two shortcuts at the end look a value up in those tables
 * and supply the word for a value that has no entry.
 */
#include "EnumNames.h"

namespace scene_detect {
namespace {

// The order is the order of the choices in the help text and the error messages.
constexpr NameTable<iudl::Mode>::Entry kModes[] = {
    {iudl::OVX, "ovx"}, {iudl::CH, "ch"}, {iudl::OVX_VIDEO, "video"}, {iudl::OVX_FRAME, "frame"}};

constexpr NameTable<iudl::ImageFormat>::Entry kFormats[] = {
    {iudl::NV21, "nv21"}, {iudl::NV12, "nv12"}, {iudl::RGBA, "rgba"}, {iudl::BGR, "bgr"}};

constexpr NameTable<CameraBuffer::Range>::Entry kRanges[] = {{CameraBuffer::Range::Full, "full"},
                                                             {CameraBuffer::Range::Video, "video"}};

constexpr NameTable<int>::Entry kVersions[] = {
    {iudl::V2, "V2"}, {iudl::V3, "V3"}, {iudl::V4, "V4"},         {iudl::V5, "V5"}, {iudl::V5_VIDEO, "V5_VIDEO"},
    {iudl::V6, "V6"}, {iudl::V7, "V7"}, {iudl::V6_ALT, "V6_ALT"}, {iudl::V8, "V8"}};

}  // namespace

// The table is a constexpr static local: it is built at compile time, so the reference stays valid
// for the whole program and can be used while other globals are still being initialized.
const NameTable<iudl::Mode>& mode_names() {
  static constexpr NameTable<iudl::Mode> table(kModes);
  return table;
}

const NameTable<iudl::ImageFormat>& format_names() {
  static constexpr NameTable<iudl::ImageFormat> table(kFormats);
  return table;
}

const NameTable<CameraBuffer::Range>& range_names() {
  static constexpr NameTable<CameraBuffer::Range> table(kRanges);
  return table;
}

const NameTable<int>& version_names() {
  static constexpr NameTable<int> table(kVersions);
  return table;
}

const char* format_name(iudl::ImageFormat format) { return format_names().name(format, "bgr"); }

// A mode without an entry gets a question mark, which is none of the words in kModes.
const char* mode_name(iudl::Mode mode) { return mode_names().name(mode, "?"); }

}  // namespace scene_detect
