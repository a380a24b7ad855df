#pragma once

// Byte shuffles that interleave three 16-byte channel vectors (B, G, R) into 48 bytes of packed BGR
// pixels. The x86 kernels leave column 4k + g of a 16-column block at byte 4g + k of each channel
// vector (that order falls out of converting the luma bytes as 32-bit lanes), so the shuffles also
// put the columns back in order.
namespace kav_arm_neon {
namespace detail {

struct Nv21BgrInterleaveMasks {
  // bytes[3 * i + ch]: the shuffle taking channel ch (0 B, 1 G, 2 R) into output vector i; 0x80
  // where that output byte belongs to another channel.
  alignas(16) unsigned char bytes[9][16];

  constexpr Nv21BgrInterleaveMasks() : bytes{} {
    for (int i = 0; i < 3; ++i) {
      for (int b = 0; b < 16; ++b) {
        const int position = 16 * i + b;
        const int column = position / 3;
        const int channel = position % 3;
        for (int ch = 0; ch < 3; ++ch) {
          bytes[3 * i + ch][b] = static_cast<unsigned char>(ch == channel ? 4 * (column % 4) + column / 4 : 0x80);
        }
      }
    }
  }
};

inline constexpr Nv21BgrInterleaveMasks kNv21BgrInterleaveMasks{};

}  // namespace detail
}  // namespace kav_arm_neon
