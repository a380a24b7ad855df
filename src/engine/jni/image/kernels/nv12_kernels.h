#pragma once

#include <vector>

// The row-pair kernels of the NV12 conversion (nv12_span_converter.h), open to their tests and
// benchmark: one scalar reference and one variant per instruction set, listed as in
// kernel_paths.h. Every path gives the bytes of OpenCV's 4:2:0 conversion (BT.601 video range in
// 20-bit fixed point), which is exact integer arithmetic, so the vector forms can match it to the
// byte. Nothing here checks its arguments.
namespace kav_kernels {

// Converts two luma rows (y0, y1) sharing the chroma row uv (U then V for each pair of columns) into
// the BGR rows d0, d1 for the columns [begin, end): column c reads y0[c], y1[c], uv[c & ~1] and
// uv[c | 1], and writes 3 bytes at d0 + 3 c and d1 + 3 c. begin and end are even; any length, and
// nothing outside those columns is read or written. The outputs do not overlap the inputs.
using Nv12RowPairFn = void (*)(const unsigned char* y0, const unsigned char* y1, const unsigned char* uv,
                               unsigned char* d0, unsigned char* d1, int begin, int end);

struct Nv12Path {
  const char* name;
  Nv12RowPairFn rows;
};

void nv12_rows_scalar(const unsigned char* y0, const unsigned char* y1, const unsigned char* uv, unsigned char* d0,
                      unsigned char* d1, int begin, int end);
#if defined(__x86_64__) || defined(__i386__)
void nv12_rows_avx2(const unsigned char* y0, const unsigned char* y1, const unsigned char* uv, unsigned char* d0,
                    unsigned char* d1, int begin, int end);
void nv12_rows_avx512(const unsigned char* y0, const unsigned char* y1, const unsigned char* uv, unsigned char* d0,
                      unsigned char* d1, int begin, int end);
#endif
#if defined(__aarch64__)
void nv12_rows_neon(const unsigned char* y0, const unsigned char* y1, const unsigned char* uv, unsigned char* d0,
                    unsigned char* d1, int begin, int end);
#endif

// Every path this build and this processor can run: the scalar reference first, the fastest last.
std::vector<Nv12Path> nv12_paths();

// The path the span converter uses: the last of nv12_paths(), chosen once.
const Nv12Path& nv12_fastest_path();

// The fixed-point constants, shared by every path: the luma scale, each chroma coefficient and the
// rounding half, all in units of 2^-20.
constexpr int kNv12Shift = 20;
constexpr int kNv12Half = 1 << (kNv12Shift - 1);
constexpr int kNv12Y = 1220542;
constexpr int kNv12VR = 1673527;
constexpr int kNv12VG = -852492;
constexpr int kNv12UG = -409993;
constexpr int kNv12UB = 2116026;

}  // namespace kav_kernels
