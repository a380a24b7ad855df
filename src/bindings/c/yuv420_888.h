#pragma once

#include <cstddef>
#include <cstdint>

#include "iudl/scene_detector_c.h"

// Packs an Android YUV_420_888 image (planes Y, U, V with their own strides) into packed NV21:
// width x height Y bytes, then height / 2 rows of width bytes of V, U pairs. False, with nv21
// untouched, when a side is odd or not positive, a stride cannot describe the plane, a plane holds
// fewer bytes than its strides reach, or nv21 holds fewer than width * height * 3 / 2.
bool pack_yuv420_888_as_nv21(int width, int height, const scene_detector_plane& y, const scene_detector_plane& u,
                             const scene_detector_plane& v, std::uint8_t* nv21, std::size_t nv21_size);
