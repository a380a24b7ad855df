#pragma once

// The byte form of the single-precision conversion, which the vector kernels take for a block of
// pairs whenever it gives the float form's bytes: each channel is the luma plus an integer offset
// per pair (the floor of the pair's float term: rv, bu, or gu + gv for green), added with
// saturation as its positive part and taken away as its negative part. For red and blue that is
// exact at every pair. For green it is exact at every pair whose term is not within
// kNv21GreenMargin of an integer, and at those exactly on one with gu or gv zero (then neither of
// the float form's two adds rounds); near the other integers the float form's two roundings can
// land it on the other side, so a block holding such a pair takes the float form.
namespace kav_arm_neon {
namespace detail {

inline constexpr float kNv21GreenMargin = 1e-3f;

// Shuffles spreading the offsets of a 16-column block's 8 pairs over their two columns each, from
// the bytes the x86 kernels pack them to: word j of the even and odd pairs packed together is pair
// 2j (j < 4) or 2(j - 4) + 1, and packing those words with their negations to bytes puts the
// positive parts at bytes 0-7 and the negative ones at 8-15.
struct Nv21OffsetSpread {
  alignas(16) unsigned char add[16];
  alignas(16) unsigned char sub[16];

  constexpr Nv21OffsetSpread() : add{}, sub{} {
    for (int c = 0; c < 16; ++c) {
      const int pair = c / 2;
      const int word = pair % 2 == 0 ? pair / 2 : 4 + pair / 2;
      add[c] = static_cast<unsigned char>(word);
      sub[c] = static_cast<unsigned char>(word + 8);
    }
  }
};

inline constexpr Nv21OffsetSpread kNv21OffsetSpread{};

}  // namespace detail
}  // namespace kav_arm_neon
