#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace sd_fuzz {

// Fills `total` elements at `out` with the `count` elements at `pattern` over and over. Buffers here
// run to megabytes, and a loop per element (instrumented like everything in a fuzz build) would cost
// more than the library's own work on them, so the filled part is copied onto the rest, doubling.
template <typename T>
void repeat_fill(T* out, std::size_t total, const T* pattern, std::size_t count) {
  std::size_t filled = count < total ? count : total;
  if (filled == 0) return;
  std::memcpy(out, pattern, filled * sizeof(T));
  while (filled < total) {
    const std::size_t step = filled < total - filled ? filled : total - filled;
    std::memcpy(out + filled, out, step * sizeof(T));
    filled += step;
  }
}

// A frame buffer's bytes: an input's pixels over and over, or a ramp of period 256 when it has none.
inline void fill_pixels(char* out, std::size_t total, const std::string& pixels) {
  if (!pixels.empty()) {
    repeat_fill(out, total, pixels.data(), pixels.size());
    return;
  }
  char ramp[256];
  for (std::size_t i = 0; i < sizeof ramp; ++i) ramp[i] = static_cast<char>(i * 31);
  repeat_fill(out, total, ramp, sizeof ramp);
}

}  // namespace sd_fuzz
