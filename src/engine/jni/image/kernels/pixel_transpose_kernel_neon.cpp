#include "image/kernels/pixel_transpose_kernels.h"

#if defined(__aarch64__)

#include <arm_neon.h>

namespace kav_kernels {
namespace {

// The 8 x 8 bytes of one channel: rows exchanged by bytes, then 16-bit and 32-bit pairs, after
// which vector k holds column k.
inline void transpose8x8(const uint8x8_t in[8], uint8x8_t out[8]) {
  const uint8x8x2_t b0 = vtrn_u8(in[0], in[1]);
  const uint8x8x2_t b1 = vtrn_u8(in[2], in[3]);
  const uint8x8x2_t b2 = vtrn_u8(in[4], in[5]);
  const uint8x8x2_t b3 = vtrn_u8(in[6], in[7]);
  const uint16x4x2_t c0 = vtrn_u16(vreinterpret_u16_u8(b0.val[0]), vreinterpret_u16_u8(b1.val[0]));
  const uint16x4x2_t c1 = vtrn_u16(vreinterpret_u16_u8(b0.val[1]), vreinterpret_u16_u8(b1.val[1]));
  const uint16x4x2_t c2 = vtrn_u16(vreinterpret_u16_u8(b2.val[0]), vreinterpret_u16_u8(b3.val[0]));
  const uint16x4x2_t c3 = vtrn_u16(vreinterpret_u16_u8(b2.val[1]), vreinterpret_u16_u8(b3.val[1]));
  const uint32x2x2_t d0 = vtrn_u32(vreinterpret_u32_u16(c0.val[0]), vreinterpret_u32_u16(c2.val[0]));
  const uint32x2x2_t d1 = vtrn_u32(vreinterpret_u32_u16(c1.val[0]), vreinterpret_u32_u16(c3.val[0]));
  const uint32x2x2_t d2 = vtrn_u32(vreinterpret_u32_u16(c0.val[1]), vreinterpret_u32_u16(c2.val[1]));
  const uint32x2x2_t d3 = vtrn_u32(vreinterpret_u32_u16(c1.val[1]), vreinterpret_u32_u16(c3.val[1]));
  out[0] = vreinterpret_u8_u32(d0.val[0]);
  out[1] = vreinterpret_u8_u32(d1.val[0]);
  out[2] = vreinterpret_u8_u32(d2.val[0]);
  out[3] = vreinterpret_u8_u32(d3.val[0]);
  out[4] = vreinterpret_u8_u32(d0.val[1]);
  out[5] = vreinterpret_u8_u32(d1.val[1]);
  out[6] = vreinterpret_u8_u32(d2.val[1]);
  out[7] = vreinterpret_u8_u32(d3.val[1]);
}

// 8 x 8 pixels: each source row deinterleaved into B, G, R (exactly its 24 bytes read), each channel
// transposed on its own, and the columns interleaved again into the destination rows.
void block8_neon(const unsigned char* src, std::ptrdiff_t src_step, unsigned char* dst, std::ptrdiff_t dst_step) {
  uint8x8_t channel[3][8];
  for (int j = 0; j < 8; ++j) {
    const uint8x8x3_t p = vld3_u8(src + j * src_step);
    for (int c = 0; c < 3; ++c) channel[c][j] = p.val[c];
  }
  uint8x8_t column[3][8];
  for (int c = 0; c < 3; ++c) transpose8x8(channel[c], column[c]);
  for (int k = 0; k < 8; ++k) {
    uint8x8x3_t q;
    for (int c = 0; c < 3; ++c) q.val[c] = column[c][k];
    vst3_u8(dst + k * dst_step, q);
  }
}

}  // namespace

void transpose_pixels_neon(const unsigned char* src, std::ptrdiff_t src_step, unsigned char* dst,
                           std::ptrdiff_t dst_step, int rows, int cols) {
  transpose_in_blocks(8, block8_neon, transpose_pixels_scalar, src, src_step, dst, dst_step, rows, cols);
}

}  // namespace kav_kernels

#endif
