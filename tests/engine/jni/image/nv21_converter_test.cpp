/*
 * Checks NV21 to BGR conversion, from the row kernels up to the public converter and the convert,
 * resize and rotate call. The scalar pair kernel is held to fixed golden bytes, and its output,
 * through reference(), is then the expected result for the vector kernels, the one-row kernels and
 * the public calls. Width decides the arithmetic: columns below nv21_single_precision_end(w) use
 * the float formulas and the rest the double ones, so the widths fall on both sides of multiples
 * of 16. Random frames come from fixed seeds, which makes a failure repeatable.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "forced_paths.h"
#include "image/kernels/kernel_paths.h"
#include "image/kernels/nv21_kernels.h"
#include "image/nv21_converter.h"

namespace {

using kav_arm_neon::detail::Nv21Path;

// Bytes placed against a PROT_NONE page, so that touching one byte past the end (or, with
// guard_before, one byte before the start) faults.
class GuardedBuffer {
 public:
  // Rounds the size up to whole pages and maps one page more as the guard. With the guard behind,
  // the data is pushed up against it: 24 bytes with 4096-byte pages map 8192, protect from offset
  // 4096 and start the data at 4072. With guard_before the data starts right after the first page,
  // so the slack up to the end of the last page stays writable and an overrun there does not
  // fault.
  GuardedBuffer(std::size_t size, bool guard_before) : size_(size) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t data_pages = (size + page - 1) / page;
    mapped_ = (data_pages + 1) * page;
    void* p = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
      // A failed mapping leaves data_ null as well, so callers must check ok() before they touch
      // data().
      base_ = nullptr;
      return;
    }
    base_ = static_cast<unsigned char*>(p);
    if (guard_before) {
      mprotect(base_, page, PROT_NONE);
      data_ = base_ + page;
    } else {
      mprotect(base_ + data_pages * page, page, PROT_NONE);
      data_ = base_ + data_pages * page - size;
    }
  }
  // Unmaps the whole mapping, guard page included, from base_ and not from data_, which may lie
  // inside a page.
  ~GuardedBuffer() {
    if (base_ != nullptr) munmap(base_, mapped_);
  }
  // The object owns its mapping; a copy would unmap the same pages a second time.
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  unsigned char* data() { return data_; }
  std::size_t size() const { return size_; }
  bool ok() const { return base_ != nullptr; }

 private:
  std::size_t size_;
  std::size_t mapped_ = 0;
  unsigned char* base_ = nullptr;
  unsigned char* data_ = nullptr;
};

// A full luma plane plus a half-size plane of interleaved V and U: 18 x 6 gives 108 + 54 = 162
// bytes. The cast comes first so that the product is computed in size_t and not in int.
std::size_t nv21_bytes(int w, int h) { return static_cast<std::size_t>(w) * h * 3 / 2; }
std::size_t bgr_bytes(int w, int h) { return static_cast<std::size_t>(w) * h * 3; }

// Frames of one (Y, V, U) everywhere.
std::vector<unsigned char> uniform_nv21(int w, int h, unsigned char y, unsigned char v, unsigned char u) {
  std::vector<unsigned char> f(nv21_bytes(w, h), y);
  // Chroma starts right after the w * h luma bytes, V before U. Stepping by two stays in bounds
  // because w and h are even here, which makes the chroma plane an even number of bytes.
  for (std::size_t i = static_cast<std::size_t>(w) * h; i < f.size(); i += 2) {
    f[i] = v;
    f[i + 1] = u;
  }
  return f;
}

// Random bytes with the extremes over-represented, so the clamps are exercised.
void fill_random(unsigned char* p, std::size_t n, std::mt19937& rng) {
  // Of the eight equally likely picks, 0 writes a 0 and 1 writes a 255, so each extreme gets at
  // least one byte in eight; the other six draw from the whole range.
  std::uniform_int_distribution<int> pick(0, 7);
  std::uniform_int_distribution<int> byte(0, 255);
  for (std::size_t i = 0; i < n; ++i) {
    const int k = pick(rng);
    p[i] = static_cast<unsigned char>(k == 0 ? 0 : k == 1 ? 255 : byte(rng));
  }
}

// Expected output for the comparisons below. It runs the same frame driver as the paths under test
// and differs only in the kernel passed in, so the scalar kernel itself is pinned by the golden
// bytes instead.
void reference(const unsigned char* src, unsigned char* dst, int w, int h) {
  kav_arm_neon::detail::nv21_convert_frame(src, dst, w, h, kav_arm_neon::detail::nv21_single_rows_scalar);
}

std::string first_difference(const unsigned char* a, const unsigned char* b, int w, int h) {
  for (std::size_t i = 0; i < bgr_bytes(w, h); ++i) {
    if (a[i] != b[i]) {
      // Three bytes per pixel: with w 16, byte 100 is pixel 33, reported as row 2, column 1,
      // channel 1. Equal buffers give an empty string.
      const std::size_t px = i / 3;
      return "row " + std::to_string(px / w) + " column " + std::to_string(px % w) + " channel " +
             std::to_string(i % 3) + ": " + std::to_string(a[i]) + " vs " + std::to_string(b[i]);
    }
  }
  return "";
}

std::vector<Nv21Path> vector_paths() {
  std::vector<Nv21Path> all = kav_arm_neon::detail::nv21_paths();
  // Drops the first entry, which must be the scalar one; the first test below checks that order
  // and that the list is not empty. Where scalar is the only path the result is empty and loops
  // over it check nothing.
  return std::vector<Nv21Path>(all.begin() + 1, all.end());
}

TEST(Nv21Paths, ReferenceFirstAndAVectorPathOnTheSupportedArchitectures) {
  const auto paths = kav_arm_neon::detail::nv21_paths();
  ASSERT_FALSE(paths.empty());
  EXPECT_STREQ(paths.front().name, "scalar");
  // The list is ordered with the fastest path last, so a new path has to be inserted with that in
  // mind.
  EXPECT_STREQ(kav_arm_neon::detail::nv21_fastest_path().name, paths.back().name);
#if defined(__aarch64__)
  EXPECT_STREQ(paths.back().name, "neon");
#elif defined(__x86_64__)
  // Every x86-64 machine this project targets has SSE4.1.
  EXPECT_GE(paths.size(), 2u);
#endif
}

TEST(Nv21Paths, SinglePrecisionRangeEnd) {
  // Pairs of width and expected end. The end is the width rounded down to a multiple of 16: 30
  // gives 16, 1926 gives 1920, and 14 gives 0, which leaves the whole row to the double formulas.
  const int cases[][2] = {{0, 0},   {2, 0},   {8, 0},   {14, 0},    {16, 16},     {18, 16},
                          {30, 16}, {32, 32}, {34, 32}, {640, 640}, {1926, 1920}, {4000, 4000}};
  for (const auto& c : cases) EXPECT_EQ(kav_arm_neon::detail::nv21_single_precision_end(c[0]), c[1]) << c[0];
}

// Expected bytes worked out on x86-64 from the conversion's formulas in both precisions (independently
// of this code).
struct Golden {
  // Same order as the bytes in memory, V ahead of U; the expected pixels below are in B, G, R
  // order.
  unsigned char y, v, u;
  unsigned char single_bgr[3];
  unsigned char double_bgr[3];
};
// The first five entries agree in both precisions. Only the last two, whose green differs by one,
// can show that a column was converted in the wrong precision.
const Golden kGolden[] = {
    {0, 0, 0, {0, 135, 0}, {0, 135, 0}},                // R -179.58 and B -226.94 clamp to 0
    {255, 255, 255, {255, 120, 255}, {255, 120, 255}},  // R 433.18 and B 480.17 clamp to 255
    {16, 128, 128, {16, 16, 16}, {16, 16, 16}},
    {81, 90, 240, {255, 69, 27}, {255, 69, 27}},
    {145, 54, 34, {0, 230, 41}, {0, 230, 41}},
    {0, 0, 71, {0, 111, 0}, {0, 110, 0}},  // G is 111 in float, 110.999999 in double
    {0, 0, 196, {120, 68, 0}, {120, 67, 0}},
};

// Checks columns from..to of each row. An empty range passes, as for the single part at width 8 or
// the double part at width 16. ASSERT_TRUE returns from this helper only, so the caller goes on
// with its next width.
void expect_pixels(const unsigned char* bgr, int w, int h, int from, int to, const unsigned char* want,
                   const std::string& what) {
  for (int r = 0; r < h; ++r) {
    for (int c = from; c < to; ++c) {
      const unsigned char* p = bgr + (static_cast<std::size_t>(r) * w + c) * 3;
      ASSERT_TRUE(p[0] == want[0] && p[1] == want[1] && p[2] == want[2])
          << what << " row " << r << " column " << c << ": got " << int(p[0]) << "," << int(p[1]) << "," << int(p[2])
          << " want " << int(want[0]) << "," << int(want[1]) << "," << int(want[2]);
    }
  }
}

TEST(Nv21Golden, EachPathGivesTheGoldenBytesInBothRanges) {
  for (const Nv21Path& path : kav_arm_neon::detail::nv21_paths()) {
    for (const Golden& g : kGolden) {
      const std::string what =
          std::string(path.name) + " Y" + std::to_string(g.y) + " V" + std::to_string(g.v) + " U" + std::to_string(g.u);
      // Width 16: all single precision. Width 18: columns 16 and 17 double. Width 8: all double.
      for (int w : {16, 18, 8, 34}) {
        const int h = 4;
        auto src = uniform_nv21(w, h, g.y, g.v, g.u);
        // No golden pixel contains a 7, so a pixel the kernel skips keeps the fill and fails.
        std::vector<unsigned char> dst(bgr_bytes(w, h), 7);
        kav_arm_neon::detail::nv21_convert_frame(src.data(), dst.data(), w, h, path.single_rows);
        // Splits the row where the precision changes: width 34 gives 32, so columns 0 to 31 are
        // held to the float bytes and 32 and 33 to the double ones.
        const int single_end = kav_arm_neon::detail::nv21_single_precision_end(w);
        expect_pixels(dst.data(), w, h, 0, single_end, g.single_bgr, what + " w" + std::to_string(w));
        expect_pixels(dst.data(), w, h, single_end, w, g.double_bgr, what + " w" + std::to_string(w));
      }
    }
  }
}

TEST(Nv21Golden, ChromaPairServesItsTwoByTwoPixels) {
  // Two pairs side by side with different chroma, four luma values: each 2 x 2 block takes its pair.
  const int w = 16, h = 2;
  std::vector<unsigned char> src(nv21_bytes(w, h), 0);
  for (int c = 0; c < w; ++c) {
    src[c] = 255;    // row 0
    src[w + c] = 0;  // row 1
  }
  // Neighbouring pairs get opposite extremes: columns 0 and 1 see V = U = 255, columns 2 and 3 see
  // 0, and so on. Chroma begins at byte 32, so pair 1 sits at bytes 34 and 35.
  for (int p = 0; p < w / 2; ++p) {
    src[w * h + 2 * p] = p % 2 == 0 ? 255 : 0;      // V
    src[w * h + 2 * p + 1] = p % 2 == 0 ? 255 : 0;  // U
  }
  std::vector<unsigned char> dst(bgr_bytes(w, h));
  ASSERT_EQ(kav_arm_neon::ics_fconvert_nv21torgb_neon(src.data(), dst.data(), w, h), 0);
  for (int c = 0; c < w; ++c) {
    // Column c uses pair c / 2. The wrong pair would show at once: top blue is 255 for an even
    // pair and 28 for an odd one, bottom green 0 against 135.
    const bool even_pair = (c / 2) % 2 == 0;
    const unsigned char* top = &dst[c * 3];
    const unsigned char* bottom = &dst[(w + c) * 3];
    if (even_pair) {
      // Y 255, V = U = 255 and Y 0, V = U = 255.
      EXPECT_EQ(top[0], 255);
      EXPECT_EQ(top[1], 120);
      EXPECT_EQ(top[2], 255);
      EXPECT_EQ(bottom[1], 0) << c;
    } else {
      // Y 255, V = U = 0 and Y 0, V = U = 0.
      EXPECT_EQ(top[0], 28) << c;
      EXPECT_EQ(top[2], 75) << c;
      EXPECT_EQ(bottom[0], 0);
      EXPECT_EQ(bottom[1], 135);
      EXPECT_EQ(bottom[2], 0);
    }
  }
}

// Widths around every block size, odd multiples of 16, and the camera widths.
const int kWidths[] = {2,  4,  6,  8,  10, 14, 16,  18,  20,  30,  32,  34,  46,  48,  50,   62,   64,
                       66, 78, 80, 82, 96, 98, 112, 126, 144, 176, 208, 240, 336, 640, 1920, 4000, 4002};

// One random frame through the path into a destination against a PROT_NONE page (after its end,
// or with guard_before before its start), the source likewise, against the reference.
::testing::AssertionResult matches_reference_in_guarded_buffers(const Nv21Path& path, int w, int h, bool guard_before,
                                                                std::mt19937& rng) {
  GuardedBuffer src(nv21_bytes(w, h), guard_before);
  GuardedBuffer dst(bgr_bytes(w, h), guard_before);
  if (!src.ok() || !dst.ok()) return ::testing::AssertionFailure() << "no guarded buffers";
  fill_random(src.data(), src.size(), rng);
  std::vector<unsigned char> want(bgr_bytes(w, h));
  reference(src.data(), want.data(), w, h);
  // Marks the output so that a pixel left unwritten differs from the expected bytes, unless the
  // expected value happens to be 0xA5.
  std::memset(dst.data(), 0xA5, dst.size());
  kav_arm_neon::detail::nv21_convert_frame(src.data(), dst.data(), w, h, path.single_rows);
  if (std::memcmp(want.data(), dst.data(), want.size()) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path.name << " " << w << "x" << h << ": "
                                       << first_difference(want.data(), dst.data(), w, h);
}

// The same frame converted a row at a time by the path's one-row kernel (and the double-precision
// formulas past the single-precision range), each row with its pair's chroma row, against the
// reference's pairs: the last row's chroma and output end against the guard page (or the first
// row's start after it).
::testing::AssertionResult rows_match_reference_in_guarded_buffers(const Nv21Path& path, int w, int h,
                                                                   bool guard_before, std::mt19937& rng) {
  GuardedBuffer src(nv21_bytes(w, h), guard_before);
  GuardedBuffer dst(bgr_bytes(w, h), guard_before);
  if (!src.ok() || !dst.ok()) return ::testing::AssertionFailure() << "no guarded buffers";
  fill_random(src.data(), src.size(), rng);
  std::vector<unsigned char> want(bgr_bytes(w, h));
  reference(src.data(), want.data(), w, h);
  std::memset(dst.data(), 0xA5, dst.size());
  const int single_end = kav_arm_neon::detail::nv21_single_precision_end(w);
  const std::size_t luma = static_cast<std::size_t>(w) * h;
  for (int r = 0; r < h; ++r) {
    // Rows 2k and 2k + 1 share chroma row k. For an 18 x 4 frame, row 3 reads luma from byte 54
    // and chroma from 72 + 18 = 90 up to 108, the end of the source, and writes from byte 162.
    const unsigned char* y = src.data() + static_cast<std::size_t>(r) * w;
    const unsigned char* vu = src.data() + luma + static_cast<std::size_t>(r / 2) * w;
    unsigned char* d = dst.data() + 3 * static_cast<std::size_t>(r) * w;
    // Narrow frames have no single-precision columns, so the kernel is not called with an empty
    // run. The double formulas then cover the rest, which is an empty range when the width is a
    // multiple of 16.
    if (single_end > 0) path.single_row(y, vu, d, 0, single_end);
    kav_arm_neon::detail::nv21_double_row(y, vu, d, single_end, w);
  }
  if (std::memcmp(want.data(), dst.data(), want.size()) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path.name << " one row at a time " << w << "x" << h << ": "
                                       << first_difference(want.data(), dst.data(), w, h);
}

TEST(Nv21BitExact, EachPathsOneRowKernelGivesThePairKernelsRows) {
  std::mt19937 rng(20270311);
  // Includes the scalar path, so its one-row kernel is also held to its pair kernel. Height 4 is
  // the first that needs a second chroma row.
  for (const Nv21Path& path : kav_arm_neon::detail::nv21_paths()) {
    for (int w : kWidths) {
      for (int h : {2, 4}) {
        for (bool guard_before : {false, true}) {
          ASSERT_TRUE(rows_match_reference_in_guarded_buffers(path, w, h, guard_before, rng));
        }
      }
    }
  }
}

// Columns of one row from inside the single-precision range, as the span converter asks for them
// (block-aligned starts that are not column 0, one block, several).
TEST(Nv21BitExact, OneRowKernelsConvertAnyRunOfWholeBlocks) {
  const int w = 256;
  std::mt19937 rng(41);
  std::vector<unsigned char> y(w), vu(w);
  fill_random(y.data(), y.size(), rng);
  fill_random(vu.data(), vu.size(), rng);
  std::vector<unsigned char> want(3 * w);
  kav_arm_neon::detail::nv21_single_row_scalar(y.data(), vu.data(), want.data(), 0, w);
  for (const Nv21Path& path : vector_paths()) {
    // Starts and ends are multiples of 16, and the runs are 1, 12, 8, 7 and 3 blocks long, so a
    // kernel that works on several blocks at a time also has to finish a remainder.
    for (const auto& run : {std::pair<int, int>{16, 32}, {48, 240}, {32, 160}, {0, 112}, {208, 256}}) {
      std::vector<unsigned char> got(3 * w, 0x5A);
      path.single_row(y.data(), vu.data(), got.data(), run.first, run.second);
      for (int c = 0; c < w; ++c) {
        const bool inside = c >= run.first && c < run.second;
        for (int k = 0; k < 3; ++k) {
          // Outside the run the fill must survive: a kernel may not spill into columns the caller
          // did not ask for.
          ASSERT_EQ(got[3 * c + k], inside ? want[3 * c + k] : 0x5A)
              << path.name << " run " << run.first << ".." << run.second << " column " << c;
        }
      }
    }
  }
}

TEST(Nv21BitExact, EveryVectorPathMatchesTheReferenceAtGuardedBufferEnds) {
  const auto paths = vector_paths();
  std::mt19937 rng(20261222);
  for (const Nv21Path& path : paths) {
    for (int w : kWidths) {
      const std::vector<int> heights = w >= 640 ? std::vector<int>{2, 4} : std::vector<int>{2, 4, 6, 10};
      for (int h : heights) {
        for (bool guard_before : {false, true}) {
          ASSERT_TRUE(matches_reference_in_guarded_buffers(path, w, h, guard_before, rng));
        }
      }
    }
  }
}

TEST(Nv21BitExact, EveryLumaAndChromaCombinationOfAColumnBlock) {
  // All 256 luma values against 64 chroma pairs spread over the byte range, through each vector path.
  const int w = 256, h = 64;
  std::vector<unsigned char> src(nv21_bytes(w, h));
  // Each row holds all 256 luma values, shifted by one column from the row above, so a given value
  // moves through different positions within a block.
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) src[static_cast<std::size_t>(r) * w + c] = static_cast<unsigned char>(c + r);
  for (int k = 0; k < h / 2; ++k)
    for (int p = 0; p < w / 2; ++p) {
      // Values wrap modulo 256 in the cast. V rises and U falls along a row, and both shift from
      // one chroma row to the next: k 1 and p 124 give V 256, stored as 0, and U 10. Width 256 is
      // a multiple of 16, so the single-precision kernels convert the whole frame.
      src[static_cast<std::size_t>(w) * h + k * w + 2 * p] = static_cast<unsigned char>(p * 2 + k * 8);
      src[static_cast<std::size_t>(w) * h + k * w + 2 * p + 1] = static_cast<unsigned char>(255 - p * 2 + k * 3);
    }
  std::vector<unsigned char> want(bgr_bytes(w, h));
  reference(src.data(), want.data(), w, h);
  for (const Nv21Path& path : vector_paths()) {
    std::vector<unsigned char> got(bgr_bytes(w, h));
    kav_arm_neon::detail::nv21_convert_frame(src.data(), got.data(), w, h, path.single_rows);
    EXPECT_EQ(std::memcmp(want.data(), got.data(), want.size()), 0)
        << path.name << ": " << first_difference(want.data(), got.data(), w, h);
  }
}

// The parameter is a path name, matched against the names in nv21_paths().
class Nv21ForcedPath : public ::testing::TestWithParam<const char*> {};

// Each vector path by name, so that one the processor lacks shows as not run rather than passing
// with nothing checked (the tests above take whatever paths this processor has).
TEST_P(Nv21ForcedPath, MatchesTheReferenceAtGuardedBufferEnds) {
  FORCE_PATH_OR_SKIP(path, kav_arm_neon::detail::nv21_paths(), GetParam());
  std::mt19937 rng(20270102);
  for (int w : kWidths) {
    for (bool guard_before : {false, true}) {
      // Six rows make three pairs; the widest frames keep to one. EXPECT_TRUE lets the remaining
      // widths run after a mismatch, so one run shows every width that fails.
      EXPECT_TRUE(matches_reference_in_guarded_buffers(*path, w, w >= 640 ? 2 : 6, guard_before, rng));
      EXPECT_TRUE(rows_match_reference_in_guarded_buffers(*path, w, w >= 640 ? 2 : 6, guard_before, rng));
    }
  }
}

#if defined(__x86_64__) || defined(__i386__)
// A new vector path must be named here to get its own forced test; the loops over nv21_paths()
// pick it up without that.
INSTANTIATE_TEST_SUITE_P(Forced, Nv21ForcedPath, ::testing::Values("sse41", "avx2", "avx512"), forced_paths::IsaName());
#elif defined(__aarch64__)
INSTANTIATE_TEST_SUITE_P(Forced, Nv21ForcedPath, ::testing::Values("neon"), forced_paths::IsaName());
#endif

TEST(Nv21Convert, PublicConverterMatchesTheReferenceWithinGuardedBuffers) {
  std::mt19937 rng(7);
  // Covers a row with no tail, one with a two-column double tail and a camera width, through the
  // entry point callers use, which returns 0 on success.
  for (int w : {16, 18, 640}) {
    const int h = 6;
    GuardedBuffer src(nv21_bytes(w, h), false);
    GuardedBuffer dst(bgr_bytes(w, h), false);
    ASSERT_TRUE(src.ok() && dst.ok());
    fill_random(src.data(), src.size(), rng);
    std::vector<unsigned char> want(bgr_bytes(w, h));
    reference(src.data(), want.data(), w, h);
    EXPECT_EQ(kav_arm_neon::ics_fconvert_nv21torgb_neon(src.data(), dst.data(), w, h), 0);
    EXPECT_EQ(std::memcmp(want.data(), dst.data(), want.size()), 0) << w;
  }
}

TEST(Nv21Convert, FramesWithoutAValidLayoutWriteNothing) {
  std::vector<unsigned char> src(nv21_bytes(18, 6), 100);
  // An empty or negative size is nothing to do and returns 0; a null source, an odd width or
  // height, or an oversized frame returns -1. For 1 << 30 by 2 the pixel count is 2^31, one more
  // than an int holds, and the source has only 162 bytes, so it must be refused before any pixel
  // is read.
  struct Case {
    unsigned char* src;
    int w, h, result;
  } cases[] = {
      {src.data(), 18, 0, 0},  {src.data(), 0, 6, 0},   {src.data(), -4, 6, 0},       {nullptr, 18, 6, -1},
      {src.data(), 17, 6, -1}, {src.data(), 18, 5, -1}, {src.data(), 1 << 30, 2, -1},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> dst(bgr_bytes(18, 6), 0xEE);
    EXPECT_EQ(kav_arm_neon::ics_fconvert_nv21torgb_neon(c.src, dst.data(), c.w, c.h), c.result) << c.w << "x" << c.h;
    for (unsigned char b : dst) ASSERT_EQ(b, 0xEE) << c.w << "x" << c.h;
  }
  EXPECT_EQ(kav_arm_neon::ics_fconvert_nv21torgb_neon(src.data(), nullptr, 18, 6), -1);
}

class Nv21ResizeRotate : public ::testing::Test {
 protected:
  // Width 48 is a multiple of 16, so these frames have no double-precision tail; the tests here
  // are about geometry.
  static constexpr int kW = 48, kH = 32;
  void SetUp() override {
    std::mt19937 rng(3);
    frame.resize(nv21_bytes(kW, kH));
    fill_random(frame.data(), frame.size(), rng);
    // Mat takes rows before columns. A freshly created one has no padding between rows, which
    // reference() needs because it writes the frame tightly packed.
    direct = cv::Mat(kH, kW, CV_8UC3);
    reference(frame.data(), direct.data, kW, kH);
  }
  char* buffer() { return reinterpret_cast<char*>(frame.data()); }
  static bool same(const cv::Mat& a, const cv::Mat& b) {
    // Size and type come first because the element comparison needs matching matrices. Reshaping
    // to one channel is needed because countNonZero does not accept three.
    return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(a.reshape(1) != b.reshape(1)) == 0;
  }
  std::vector<unsigned char> frame;
  cv::Mat direct;
};

TEST_F(Nv21ResizeRotate, SameSizeNoRotationIsTheConversion) {
  const cv::Mat out = kav_arm_neon::nv21_convert_resize_rotate(buffer(), kW, kH, kW, kH, 0);
  EXPECT_TRUE(same(out, direct));
}

TEST_F(Nv21ResizeRotate, UnknownAngleLeavesTheImageUnrotated) {
  const cv::Mat out = kav_arm_neon::nv21_convert_resize_rotate(buffer(), kW, kH, kW, kH, 45);
  EXPECT_TRUE(same(out, direct));
}

TEST_F(Nv21ResizeRotate, RotationsTurnClockwise) {
  // A quarter turn swaps the sides: the 48 x 32 frame comes back 32 wide and 48 high.
  const cv::Mat r90 = kav_arm_neon::nv21_convert_resize_rotate(buffer(), kW, kH, kW, kH, 90);
  ASSERT_EQ(r90.rows, kW);
  ASSERT_EQ(r90.cols, kH);
  // Clockwise: the bottom-left source pixel lands top-left.
  EXPECT_EQ(r90.at<cv::Vec3b>(0, 0), direct.at<cv::Vec3b>(kH - 1, 0));
  // The top-left source pixel moves to the top-right corner, which together with the check above
  // tells a turn from a mirrored image.
  EXPECT_EQ(r90.at<cv::Vec3b>(0, kH - 1), direct.at<cv::Vec3b>(0, 0));
  const cv::Mat r180 = kav_arm_neon::nv21_convert_resize_rotate(buffer(), kW, kH, kW, kH, 180);
  EXPECT_EQ(r180.at<cv::Vec3b>(0, 0), direct.at<cv::Vec3b>(kH - 1, kW - 1));
  const cv::Mat r270 = kav_arm_neon::nv21_convert_resize_rotate(buffer(), kW, kH, kW, kH, 270);
  ASSERT_EQ(r270.rows, kW);
  // Three quarter turns clockwise bring the top-right source pixel to the top left; a result
  // turned the other way would have the bottom-left one there.
  EXPECT_EQ(r270.at<cv::Vec3b>(0, 0), direct.at<cv::Vec3b>(0, kW - 1));
}

TEST_F(Nv21ResizeRotate, ResizesBilinearlyBeforeRotating) {
  cv::Mat resized;
  cv::resize(direct, resized, cv::Size(24, 20), 0, 0, cv::INTER_LINEAR);
  // The target size is the one before rotation: 24 x 20 at 90 degrees comes back 20 wide and 24
  // high. The target also changes the aspect ratio, so swapped sides would not match.
  EXPECT_TRUE(same(kav_arm_neon::nv21_convert_resize_rotate(buffer(), kW, kH, 24, 20, 0), resized));
  cv::Mat turned;
  cv::rotate(resized, turned, cv::ROTATE_90_CLOCKWISE);
  EXPECT_TRUE(same(kav_arm_neon::nv21_convert_resize_rotate(buffer(), kW, kH, 24, 20, 90), turned));
}

TEST_F(Nv21ResizeRotate, RefusedFramesGiveAnEmptyImage) {
  EXPECT_TRUE(kav_arm_neon::nv21_convert_resize_rotate(nullptr, kW, kH, kW, kH, 0).empty());
  EXPECT_TRUE(kav_arm_neon::nv21_convert_resize_rotate(buffer(), kW - 1, kH, kW - 1, kH, 0).empty());
  EXPECT_TRUE(kav_arm_neon::nv21_convert_resize_rotate(buffer(), kW, kH - 1, kW, kH - 1, 0).empty());
  EXPECT_TRUE(kav_arm_neon::nv21_convert_resize_rotate(buffer(), 0, 0, 0, 0, 0).empty());
  // Here the source is valid and only the target width is zero, which must give an empty image
  // too.
  EXPECT_TRUE(kav_arm_neon::nv21_convert_resize_rotate(buffer(), kW, kH, 0, kH, 0).empty());
}

}  // namespace
