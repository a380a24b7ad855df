#pragma once

#include <cstddef>
#include <vector>

#include "image/nv12_span_converter.h"
#include "image/nv21_span_converter.h"
#include "image/nv21_sparse_converter.h"
#include "image/pair_cache.h"
#include "iudl/SceneTypes.h"

// The converted camera rows one read of a 4:2:0 camera crop takes its pixels from, a row pair at a
// time (camera rows 2p and 2p + 1): the frame's pair cache where the crop keeps one, else
// pairs converted here over the span of camera columns the read covers, or, where its columns lie
// far apart, at those columns alone. A pixel is 3 bytes at 3 * pixel(...) of its row,
// and 8 bytes from any pixel may be read. The frame must outlive this; one read at a time.
class RowPairSource {
 public:
  RowPairSource(const unsigned char* frame, int width, int height, iudl::ImageFormat format, PairCache* cache);

  // The read covers the camera columns [lo, hi] (inside the frame); call it first.
  void cover(std::ptrdiff_t lo, std::ptrdiff_t hi);
  // Without a cache: when the chroma pairs of columns[0 .. count) hold at most a share-th of the
  // covered span's pixels, rows are converted at those columns alone (true), and column i of the
  // list is then pixel chosen(i).
  bool choose(const std::ptrdiff_t* columns, int count, int share);

  // Where camera column x (covered) lies in a row; not after choose() answered true.
  int pixel(std::ptrdiff_t x) const { return static_cast<int>(x - origin_); }
  int chosen(int i) const { return format_ == iudl::ImageFormat::NV12 ? nv12_.index(i) : sparse_.index(i); }
  // The covered span's pixels, or the chosen columns' row length.
  std::size_t span() const { return span_; }

  // The pair holding camera row r converted, its other row too when both (else perhaps only r):
  // its first row, the second row_bytes() further. Converted at most once while the pair is asked
  // for over and over.
  const unsigned char* pair(std::ptrdiff_t r, bool both);
  std::ptrdiff_t row_bytes() const { return 3 * static_cast<std::ptrdiff_t>(span_); }

 private:
  iudl::ImageFormat format_;
  PairCache* cache_;
  Nv21SpanConverter nv21_;
  Nv12SpanConverter nv12_;
  Nv21SparseConverter sparse_;
  bool sparse_read_ = false;
  std::ptrdiff_t lo_ = 0;
  std::ptrdiff_t hi_ = -1;
  std::ptrdiff_t origin_ = 0;
  std::size_t span_ = 0;
  // Two rows of a pair converted here, with the bytes to spare that readers may read past them.
  std::vector<unsigned char> own_;
  std::ptrdiff_t held_ = -1;  // the first row of the pair held
  const unsigned char* pair_ = nullptr;
};
