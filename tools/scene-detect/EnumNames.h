#pragma once

#include "CameraBuffer.h"
#include "NameTable.h"
#include "iudl/SceneTypes.h"

namespace scene_detect {

// The words the tool reads and prints for the library's enumerations and its own.
const NameTable<iudl::Mode>& mode_names();
const NameTable<iudl::ImageFormat>& format_names();
const NameTable<CameraBuffer::Range>& range_names();
// iudl::Version taken as the int the library reports.
const NameTable<int>& version_names();

// The library takes any other format value for BGR, so that is the name of one outside the table.
const char* format_name(iudl::ImageFormat format);
const char* mode_name(iudl::Mode mode);

}  // namespace scene_detect
