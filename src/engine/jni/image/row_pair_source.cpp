/*
 * Serves converted camera rows in pairs, from the cache when there is one and otherwise from a
 * buffer of its own. cover() sets the column range and row layout, choose() may then narrow the
 * layout to listed columns, and pair() converts on demand and remembers the last pair. Formats
 * other than NV12 take the NV21 converters.
 */
#include "image/row_pair_source.h"

#include <algorithm>

namespace {

// What a reader may read past a row's last pixel: 4-byte pixel copies, 8 bytes from a tap.
constexpr std::size_t kSpare = 8;

}  // namespace

RowPairSource::RowPairSource(const unsigned char* frame, int width, int height, iudl::ImageFormat format,
                             PairCache* cache)
    : format_(format),
      cache_(cache),
      nv21_(frame, width, height),
      nv12_(frame, width, height),
      sparse_(frame, width, height) {}

void RowPairSource::cover(std::ptrdiff_t lo, std::ptrdiff_t hi) {
  lo_ = lo;
  hi_ = hi;
  origin_ = lo;
  span_ = static_cast<std::size_t>(hi - lo + 1);
  if (cache_ != nullptr) {
    origin_ = cache_->first_column();
    span_ = static_cast<std::size_t>(cache_->span());
    // Columns past the cache's last one are dropped: first column 10 and span 100 limit hi_ to
    // 109.
    hi_ = std::min(hi_, origin_ + static_cast<std::ptrdiff_t>(span_) - 1);
  }
}

bool RowPairSource::choose(const std::ptrdiff_t* columns, int count, int share) {
  if (cache_ != nullptr) return false;
  int capacity = 0;
  if (format_ == iudl::ImageFormat::NV12) {
    nv12_.select(columns, count);
    capacity = nv12_.capacity();
  } else {
    sparse_.select(columns, count);
    capacity = sparse_.capacity();
  }
  // With share 4 and a span of 1000, a capacity of 200 passes (800) and 300 does not (1200).
  sparse_read_ = static_cast<std::size_t>(share) * static_cast<std::size_t>(capacity) <= span_;
  // This changes row_bytes(), so choose before asking for pairs.
  if (sparse_read_) span_ = static_cast<std::size_t>(capacity);
  return sparse_read_;
}

const unsigned char* RowPairSource::pair(std::ptrdiff_t r, bool both) {
  const std::ptrdiff_t even = r & ~static_cast<std::ptrdiff_t>(1);
  // Only the pair is compared, so a reader needing both rows must say so on its first request.
  if (even == held_) return pair_;
  held_ = even;
  if (cache_ != nullptr) {
    pair_ = format_ == iudl::ImageFormat::NV12 ? cache_->pair(even, lo_, hi_ + 1, nv12_)
                                               : cache_->pair(even, lo_, hi_ + 1, nv21_);
    return pair_;
  }
  // Sized before the pointers are taken, since growing may move the buffer.
  own_.resize(2 * 3 * span_ + kSpare);
  unsigned char* first = own_.data();
  unsigned char* second = first + row_bytes();
  unsigned char* mine = r == even ? first : second;
  const int c0 = static_cast<int>(lo_);
  const int c1 = static_cast<int>(hi_ + 1);
  if (format_ == iudl::ImageFormat::NV12) {
    // NV12 rows are converted a pair at a time.
    if (sparse_read_) {
      nv12_(even, first, second);
    } else {
      nv12_(even, c0, c1, first, second);
    }
  } else if (sparse_read_) {
    if (both) {
      sparse_(even, first, second);
    } else {
      sparse_(r, mine);
    }
  } else if (both) {
    nv21_(even, c0, c1, first, second);
  } else {
    nv21_(r, c0, c1, mine);
  }
  pair_ = own_.data();
  return pair_;
}
