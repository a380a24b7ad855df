#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/jni/image/forced_paths.h"
#include "image/kernels/kernel_paths.h"
#include "image/kernels/nv21_kernels.h"

// The vector kernels add each pair's integer offsets to the luma with byte saturation, and take
// the float form only for blocks holding a pair whose green term sits where that would differ.
// These tests hold every path to the reference over every (V, U, Y), and over the pairs where the
// byte form alone would be wrong.
namespace {

using kav_arm_neon::detail::Nv21Path;

// The reference's float terms of a pair, as it computes them.
struct PairTerms {
  float rv, gu, gv, bu;
};

PairTerms pair_terms(int V, int U) {
  const volatile float v = static_cast<float>(V) + (-128.0f);
  const volatile float u = static_cast<float>(U) + (-128.0f);
  return {v * 1.403f, u * -0.344f, v * -0.714f, u * 1.773f};
}

int saturate(int x) { return x < 0 ? 0 : x > 255 ? 255 : x; }

// The pure byte form of one pixel: the luma plus the floor of each channel's term.
void byte_form_pixel(int Y, int V, int U, unsigned char* bgr) {
  const PairTerms t = pair_terms(V, U);
  const volatile float green = t.gu + t.gv;
  bgr[0] = static_cast<unsigned char>(saturate(Y + static_cast<int>(std::floor(t.bu))));
  bgr[1] = static_cast<unsigned char>(saturate(Y + static_cast<int>(std::floor(green))));
  bgr[2] = static_cast<unsigned char>(saturate(Y + static_cast<int>(std::floor(t.rv))));
}

// The first byte where got differs from want, or -1.
int first_mismatch(const std::vector<unsigned char>& want, const std::vector<unsigned char>& got) {
  if (std::memcmp(want.data(), got.data(), want.size()) == 0) return -1;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i] != got[i]) return static_cast<int>(i);
  }
  return -1;
}

// Chroma rows of 256 pairs, one row per V, U running over all bytes (rotated from row to row, so
// that each U meets every position of the blocks); every pair meets all 256 luma values over 64
// row pairs. Both kernels of the path against the reference, row pair by row pair.
::testing::AssertionResult every_combination_matches(const Nv21Path& path) {
  const int w = 512;
  std::vector<unsigned char> vu(w), y0(w), y1(w), want0(3 * w), want1(3 * w), got0(3 * w), got1(3 * w), row(3 * w);
  for (int V = 0; V < 256; ++V) {
    for (int p = 0; p < 256; ++p) {
      vu[2 * p] = static_cast<unsigned char>(V);
      vu[2 * p + 1] = static_cast<unsigned char>(p + 37 * V);
    }
    for (int k = 0; k < 64; ++k) {
      for (int c = 0; c < w; ++c) {
        const int base = 4 * k + c % 2 + 7 * (c / 2);
        y0[c] = static_cast<unsigned char>(base);
        y1[c] = static_cast<unsigned char>(base + 2);
      }
      kav_arm_neon::detail::nv21_single_rows_scalar(y0.data(), y1.data(), vu.data(), want0.data(), want1.data(), 0, w);
      path.single_rows(y0.data(), y1.data(), vu.data(), got0.data(), got1.data(), 0, w);
      for (int r = 0; r < 2; ++r) {
        const std::vector<unsigned char>& luma = r == 0 ? y0 : y1;
        const std::vector<unsigned char>& want = r == 0 ? want0 : want1;
        path.single_row(luma.data(), vu.data(), row.data(), 0, w);
        for (const bool one_row : {false, true}) {
          const std::vector<unsigned char>& got = one_row ? row : r == 0 ? got0 : got1;
          const int i = first_mismatch(want, got);
          if (i < 0) continue;
          const int c = i / 3;
          return ::testing::AssertionFailure()
                 << path.name << (one_row ? " one-row" : " pair") << " kernel: V " << V << " U "
                 << int(vu[c / 2 * 2 + 1]) << " Y " << int(luma[c]) << " channel " << i % 3 << ": " << int(got[i])
                 << ", the reference " << int(want[i]);
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The (V, U, Y) where the byte form's green differs from the reference's, found by brute force
// over the 16.7 M combinations once per run.
std::vector<std::array<int, 3>> find_byte_form_misses() {
  std::vector<std::array<int, 3>> misses;
  for (int V = 0; V < 256; ++V) {
    for (int U = 0; U < 256; ++U) {
      for (int Y = 0; Y < 256; ++Y) {
        unsigned char want[3], got[3];
        kav_arm_neon::detail::nv21_single_pixel(static_cast<unsigned char>(Y), static_cast<unsigned char>(V),
                                                static_cast<unsigned char>(U), want);
        byte_form_pixel(Y, V, U, got);
        if (want[0] != got[0] || want[2] != got[2]) {
          ADD_FAILURE() << "red or blue differs at V " << V << " U " << U << " Y " << Y;
        }
        if (want[1] != got[1]) misses.push_back({V, U, Y});
      }
    }
  }
  return misses;
}

const std::vector<std::array<int, 3>>& byte_form_misses() {
  static const std::vector<std::array<int, 3>> misses = find_byte_form_misses();
  return misses;
}

// The facts the kernels rest on: red and blue are always the luma plus the floor of their term;
// green is too except at a few dozen pairs, every one of which has a green term within 1e-5 of an
// integer (some exactly on one, with neither product zero) and which the kernels must send to the
// float form.
TEST(Nv21ByteForm, DiffersFromTheReferenceOnlyInGreenNearIntegers) {
  const auto misses = byte_form_misses();
  ASSERT_FALSE(misses.empty());
  std::vector<std::pair<int, int>> pairs;
  bool some_exact = false;
  for (const auto& m : misses) {
    if (!pairs.empty() && pairs.back() == std::make_pair(m[0], m[1])) continue;
    pairs.emplace_back(m[0], m[1]);
    const PairTerms t = pair_terms(m[0], m[1]);
    const volatile float green = t.gu + t.gv;
    const float off = std::fabs(green - std::nearbyint(green));
    EXPECT_LT(off, 1e-5f) << "V " << m[0] << " U " << m[1];
    EXPECT_NE(t.gu, 0.0f);
    EXPECT_NE(t.gv, 0.0f);
    some_exact = some_exact || off == 0.0f;
  }
  EXPECT_EQ(pairs.size(), 35u);
  EXPECT_TRUE(some_exact);
}

class Nv21KernelPath : public ::testing::TestWithParam<const char*> {};

TEST_P(Nv21KernelPath, EveryChromaPairWithEveryLumaGivesTheReferenceBytes) {
  FORCE_PATH_OR_SKIP(path, kav_arm_neon::detail::nv21_paths(), GetParam());
  EXPECT_TRUE(every_combination_matches(*path));
}

// Blocks holding one pair the byte form gets wrong, at each position of a 64-column span, among
// pairs it gets right; the luma the wrong pair needs on every one of its pixels. Then the same
// pair once per block in every block of a long row, and ranges starting and ending inside it.
TEST_P(Nv21KernelPath, PairsTheByteFormMissesGiveTheReferenceBytesWhereverTheySit) {
  FORCE_PATH_OR_SKIP(path, kav_arm_neon::detail::nv21_paths(), GetParam());
  // V 132, U 204: a green term of exactly -29 which, at some luma, the float form's two roundings
  // take below Y - 29 (checked here, so that the fixture keeps showing the fault).
  unsigned char byte_form[3], reference[3];
  int trap_y = -1;
  for (int Y = 0; Y < 256 && trap_y < 0; ++Y) {
    byte_form_pixel(Y, 132, 204, byte_form);
    kav_arm_neon::detail::nv21_single_pixel(static_cast<unsigned char>(Y), 132, 204, reference);
    if (byte_form[1] != reference[1]) trap_y = Y;
  }
  ASSERT_GE(trap_y, 0) << "the fixture's pair no longer shows the fault";

  std::mt19937 rng(5);
  std::uniform_int_distribution<int> byte(0, 255);
  const int w = 256;
  std::vector<unsigned char> vu(w), y0(w), y1(w);
  for (int trap = 0; trap < 32; ++trap) {
    for (int c = 0; c < w; ++c) {
      vu[c] = static_cast<unsigned char>(byte(rng));
      y0[c] = static_cast<unsigned char>(byte(rng));
      y1[c] = static_cast<unsigned char>(byte(rng));
    }
    // The wrong pair at pair index trap of every 32-pair span.
    for (int p = trap; p < w / 2; p += 32) {
      vu[2 * p] = 132;
      vu[2 * p + 1] = 204;
      y0[2 * p] = y0[2 * p + 1] = y1[2 * p] = y1[2 * p + 1] = static_cast<unsigned char>(trap_y);
    }
    std::vector<unsigned char> want0(3 * w), want1(3 * w);
    kav_arm_neon::detail::nv21_single_rows_scalar(y0.data(), y1.data(), vu.data(), want0.data(), want1.data(), 0, w);
    for (const auto& run : {std::pair<int, int>{0, w}, {16, 48}, {32, 224}, {48, 64}, {64, 256}, {80, 176}}) {
      std::vector<unsigned char> got0(3 * w, 0x5A), got1(3 * w, 0x5A), row(3 * w, 0x5A);
      path->single_rows(y0.data(), y1.data(), vu.data(), got0.data(), got1.data(), run.first, run.second);
      path->single_row(y1.data(), vu.data(), row.data(), run.first, run.second);
      for (int i = 0; i < 3 * w; ++i) {
        const bool inside = i >= 3 * run.first && i < 3 * run.second;
        const std::string where = std::string(path->name) + " trap pair " + std::to_string(trap) + " run " +
                                  std::to_string(run.first) + ".." + std::to_string(run.second) + " byte " +
                                  std::to_string(i);
        ASSERT_EQ(got0[i], inside ? want0[i] : 0x5A) << where;
        ASSERT_EQ(got1[i], inside ? want1[i] : 0x5A) << where;
        ASSERT_EQ(row[i], inside ? want1[i] : 0x5A) << where << " (one-row kernel)";
      }
    }
  }
}

// Random rows of every width in steps of 16 from 16 to 80 and the camera widths, with the pairs the
// byte form misses sown among them, both kernels from a block-aligned start.
TEST_P(Nv21KernelPath, RandomRowsWithSownMissesGiveTheReferenceBytes) {
  FORCE_PATH_OR_SKIP(path, kav_arm_neon::detail::nv21_paths(), GetParam());
  const std::vector<std::array<int, 3>>& misses = byte_form_misses();
  ASSERT_FALSE(misses.empty());
  std::mt19937 rng(77);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<std::size_t> pick(0, misses.size() - 1);
  for (int w : {16, 32, 48, 64, 80, 1920, 4000}) {
    for (int begin : {0, 16, 32}) {
      if (begin >= w) continue;
      std::vector<unsigned char> vu(w), y0(w), y1(w);
      for (int c = 0; c < w; ++c) {
        vu[c] = static_cast<unsigned char>(byte(rng));
        y0[c] = static_cast<unsigned char>(byte(rng));
        y1[c] = static_cast<unsigned char>(byte(rng));
      }
      for (int p = 0; p < w / 2; p += 1 + byte(rng) % 40) {
        const auto& m = misses[pick(rng)];
        vu[2 * p] = static_cast<unsigned char>(m[0]);
        vu[2 * p + 1] = static_cast<unsigned char>(m[1]);
        y0[2 * p] = y1[2 * p + 1] = static_cast<unsigned char>(m[2]);
      }
      std::vector<unsigned char> want0(3 * w), want1(3 * w), got0(3 * w, 0), got1(3 * w, 0), row(3 * w, 0);
      kav_arm_neon::detail::nv21_single_rows_scalar(y0.data(), y1.data(), vu.data(), want0.data(), want1.data(), begin,
                                                    w);
      path->single_rows(y0.data(), y1.data(), vu.data(), got0.data(), got1.data(), begin, w);
      path->single_row(y0.data(), vu.data(), row.data(), begin, w);
      EXPECT_EQ(std::memcmp(want0.data(), got0.data(), want0.size()), 0) << path->name << " w " << w << " " << begin;
      EXPECT_EQ(std::memcmp(want1.data(), got1.data(), want1.size()), 0) << path->name << " w " << w << " " << begin;
      EXPECT_EQ(std::memcmp(want0.data(), row.data(), want0.size()), 0) << path->name << " w " << w << " " << begin;
    }
  }
}

#if defined(__x86_64__) || defined(__i386__)
INSTANTIATE_TEST_SUITE_P(Forced, Nv21KernelPath, ::testing::Values("sse41", "avx2", "avx512"), forced_paths::IsaName());
#elif defined(__aarch64__)
INSTANTIATE_TEST_SUITE_P(Forced, Nv21KernelPath, ::testing::Values("neon"), forced_paths::IsaName());
#endif

}  // namespace
