#pragma once

// Byte shuffles and blend selectors that interleave three 16-byte channel vectors (B, G, R) of 16
// columns into the 48 bytes of their packed BGR pixels with one shuffle per channel and two blends
// per output vector. Byte b of the three output vectors belongs to three different channels (16 is
// not a multiple of 3), so for each channel exactly one output vector wants byte b of it: one shuffle
// puts every column of a channel at the positions of its output vectors, and each output vector then
// picks, position by position, the channel its byte is.
namespace kav_arm_neon {
namespace detail {

struct Nv21BgrBlendInterleave {
  // gather[ch]: the shuffle of channel ch (0 B, 1 G, 2 R) into those positions.
  alignas(16) unsigned char gather[3][16];
  // take_g[i], take_r[i]: 0x80 where output vector i takes the shuffled G (R) vector, 0 elsewhere.
  alignas(16) unsigned char take_g[3][16];
  alignas(16) unsigned char take_r[3][16];

  // quad_order: the channel vectors hold column 4k + g at byte 4g + k (the order the float kernels'
  // packs leave); otherwise column c at byte c.
  constexpr explicit Nv21BgrBlendInterleave(bool quad_order) : gather{}, take_g{}, take_r{} {
    for (int i = 0; i < 3; ++i) {
      for (int b = 0; b < 16; ++b) {
        const int position = 16 * i + b;
        const int column = position / 3;
        const int channel = position % 3;
        gather[channel][b] = static_cast<unsigned char>(quad_order ? 4 * (column % 4) + column / 4 : column);
        take_g[i][b] = channel == 1 ? 0x80 : 0;
        take_r[i][b] = channel == 2 ? 0x80 : 0;
      }
    }
  }
};

inline constexpr Nv21BgrBlendInterleave kNv21BlendColumnOrder{false};
inline constexpr Nv21BgrBlendInterleave kNv21BlendQuadOrder{true};

}  // namespace detail
}  // namespace kav_arm_neon
