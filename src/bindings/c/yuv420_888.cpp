#include "yuv420_888.h"

#include <cstring>
#include <initializer_list>

namespace {

// The bytes a plane's last sample lies at from its start, plus one: the last row may end right
// after that sample, so a full stride is never required for it. False when the strides cannot
// describe samples_per_row samples per row, or the count overflows.
bool reach_of(const scene_detector_plane& p, int rows, int samples_per_row, std::size_t& reach) {
  if (p.data == nullptr || p.pixel_stride < 1 || p.row_stride < 1) return false;
  const std::uint64_t row_bytes = static_cast<std::uint64_t>(samples_per_row - 1) * p.pixel_stride + 1;
  if (row_bytes > static_cast<std::uint64_t>(p.row_stride)) return false;
  const std::uint64_t total =
      static_cast<std::uint64_t>(rows - 1) * static_cast<std::uint64_t>(p.row_stride) + row_bytes;
  if (total > SIZE_MAX) return false;
  reach = static_cast<std::size_t>(total);
  return true;
}

}  // namespace

bool pack_yuv420_888_as_nv21(int width, int height, const scene_detector_plane& y, const scene_detector_plane& u,
                             const scene_detector_plane& v, std::uint8_t* nv21, std::size_t nv21_size) {
  if (nv21 == nullptr || width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0) return false;
  if (y.pixel_stride != 1) return false;
  // Both sides are below 2^31, so the byte count fits in 64 bits.
  const std::uint64_t out_bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) / 2 * 3;
  if (out_bytes > nv21_size) return false;
  const int chroma_width = width / 2;
  const int chroma_height = height / 2;
  std::size_t reach = 0;
  if (!reach_of(y, height, width, reach) || reach > y.size) return false;
  for (const scene_detector_plane* p : {&u, &v}) {
    if (!reach_of(*p, chroma_height, chroma_width, reach) || reach > p->size) return false;
  }

  std::uint8_t* out = nv21;
  for (int row = 0; row < height; ++row) {
    std::memcpy(out, y.data + static_cast<std::size_t>(row) * y.row_stride, static_cast<std::size_t>(width));
    out += width;
  }
  for (int row = 0; row < chroma_height; ++row) {
    const std::uint8_t* u_row = u.data + static_cast<std::size_t>(row) * u.row_stride;
    const std::uint8_t* v_row = v.data + static_cast<std::size_t>(row) * v.row_stride;
    for (int col = 0; col < chroma_width; ++col) {
      *out++ = v_row[static_cast<std::size_t>(col) * v.pixel_stride];
      *out++ = u_row[static_cast<std::size_t>(col) * u.pixel_stride];
    }
  }
  return true;
}
