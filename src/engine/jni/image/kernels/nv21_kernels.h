#pragma once

#include <vector>

// The pieces of the NV21 converter, open to its tests and benchmark. Callers of the converter use
// nv21_converter.h; nothing here checks its arguments.
namespace kav_arm_neon {
namespace detail {

// Converts two luma rows (y0, y1) sharing the chroma row vu into the BGR rows d0, d1, for the columns
// [begin, end) of the single-precision range; begin is a multiple of 16 and end - begin too.
using Nv21RowPairFn = void (*)(const unsigned char* y0, const unsigned char* y1, const unsigned char* vu,
                               unsigned char* d0, unsigned char* d1, int begin, int end);

// One luma row y with its chroma row vu into the BGR row d, over the same columns: the bytes the
// pair kernels give that row, for readers that need only one row of a pair.
using Nv21RowFn = void (*)(const unsigned char* y, const unsigned char* vu, unsigned char* d, int begin, int end);

// One way of computing the single-precision range; every path gives the same bytes.
struct Nv21Path {
  const char* name;
  Nv21RowPairFn single_rows;
  Nv21RowFn single_row;
};

// The end of the single-precision range: width rounded down to a multiple of 16 when width >= 16,
// otherwise 0 (the whole row takes the double-precision formulas).
int nv21_single_precision_end(int width);

// One pixel of each range, for readers that convert single pixels rather than rows: the luma Y with
// its pair's V and U (the double-precision form takes them already less 128).
void nv21_single_pixel(unsigned char Y, unsigned char V, unsigned char U, unsigned char* bgr);
void nv21_double_pixel(unsigned char Y, double v, double u, unsigned char* bgr);

// The reference arithmetic, one pixel at a time.
void nv21_single_rows_scalar(const unsigned char* y0, const unsigned char* y1, const unsigned char* vu,
                             unsigned char* d0, unsigned char* d1, int begin, int end);
void nv21_single_row_scalar(const unsigned char* y, const unsigned char* vu, unsigned char* d, int begin, int end);

// The double-precision formulas for the columns [begin, end); begin and end even.
void nv21_double_rows(const unsigned char* y0, const unsigned char* y1, const unsigned char* vu, unsigned char* d0,
                      unsigned char* d1, int begin, int end);
void nv21_double_row(const unsigned char* y, const unsigned char* vu, unsigned char* d, int begin, int end);

// A whole frame (width and height even and positive): single_rows over the single-precision range,
// then the double-precision formulas for the rest of each row pair.
void nv21_convert_frame(const unsigned char* src, unsigned char* dst, int width, int height, Nv21RowPairFn single_rows);

#if defined(__x86_64__) || defined(__i386__)
// Need the instruction sets of their names at run time (kernel_isa_available, kernel_paths.h).
void nv21_single_rows_sse41(const unsigned char* y0, const unsigned char* y1, const unsigned char* vu,
                            unsigned char* d0, unsigned char* d1, int begin, int end);
void nv21_single_rows_avx2(const unsigned char* y0, const unsigned char* y1, const unsigned char* vu, unsigned char* d0,
                           unsigned char* d1, int begin, int end);
void nv21_single_rows_avx512(const unsigned char* y0, const unsigned char* y1, const unsigned char* vu,
                             unsigned char* d0, unsigned char* d1, int begin, int end);
void nv21_single_row_sse41(const unsigned char* y, const unsigned char* vu, unsigned char* d, int begin, int end);
void nv21_single_row_avx2(const unsigned char* y, const unsigned char* vu, unsigned char* d, int begin, int end);
void nv21_single_row_avx512(const unsigned char* y, const unsigned char* vu, unsigned char* d, int begin, int end);
#endif
#if defined(__aarch64__)
void nv21_single_rows_neon(const unsigned char* y0, const unsigned char* y1, const unsigned char* vu, unsigned char* d0,
                           unsigned char* d1, int begin, int end);
void nv21_single_row_neon(const unsigned char* y, const unsigned char* vu, unsigned char* d, int begin, int end);
#endif

// Every path this build and this processor can run: the scalar reference first, the fastest last.
std::vector<Nv21Path> nv21_paths();

// The path the converter uses: the last of nv21_paths(), chosen once.
const Nv21Path& nv21_fastest_path();

}  // namespace detail
}  // namespace kav_arm_neon
