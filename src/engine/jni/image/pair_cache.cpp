#include "image/pair_cache.h"

#include <algorithm>

void PairCache::start(std::ptrdiff_t first_pair, int pair_count, std::ptrdiff_t first_column, int span) {
  first_pair_ = first_pair;
  first_column_ = first_column;
  span_ = span;
  // Bytes to spare past the last pair: readers copy pixels four bytes at a time, and the pass over
  // the taps reads eight from a pixel.
  pixels_.resize(2 * 3 * static_cast<std::size_t>(span) * static_cast<std::size_t>(pair_count) + 8);
  from_.assign(static_cast<std::size_t>(pair_count), 0);
  to_.assign(static_cast<std::size_t>(pair_count), 0);
}

unsigned char* PairCache::at(std::size_t row, std::ptrdiff_t column) {
  return pixels_.data() + 3 * (static_cast<std::ptrdiff_t>(row) * span_ + column - first_column_);
}

template <typename PairConverter>
const unsigned char* PairCache::widen(std::ptrdiff_t even_row, std::ptrdiff_t from, std::ptrdiff_t to,
                                      const PairConverter& convert) {
  // Whole chroma pairs: an odd end would have its pair converted aside, and again when a later
  // reader asks for the column beside it.
  const std::ptrdiff_t lo = std::max(first_column_, from & ~std::ptrdiff_t{1});
  const std::ptrdiff_t hi = std::max(lo, std::min(first_column_ + span_, (to + 1) & ~std::ptrdiff_t{1}));
  const std::size_t index = static_cast<std::size_t>(even_row / 2 - first_pair_);
  const std::size_t first = 2 * index;
  std::ptrdiff_t& have_from = from_[index];
  std::ptrdiff_t& have_to = to_[index];
  const auto convert_span = [&](std::ptrdiff_t a, std::ptrdiff_t b) {
    convert(even_row, static_cast<int>(a), static_cast<int>(b), at(first, a), at(first + 1, a));
  };
  // What [lo, hi) adds to the columns held (and any gap between).
  if (have_from >= have_to) {
    if (lo < hi) convert_span(lo, hi);
    have_from = lo;
    have_to = hi;
  } else {
    if (lo < have_from) convert_span(lo, have_from);
    if (have_to < hi) convert_span(have_to, hi);
    have_from = std::min(lo, have_from);
    have_to = std::max(hi, have_to);
  }
  return at(first, first_column_);
}

const unsigned char* PairCache::pair(std::ptrdiff_t even_row, std::ptrdiff_t from, std::ptrdiff_t to,
                                     const Nv21SpanConverter& convert) {
  return widen(even_row, from, to, convert);
}

const unsigned char* PairCache::pair(std::ptrdiff_t even_row, std::ptrdiff_t from, std::ptrdiff_t to,
                                     const Nv12SpanConverter& convert) {
  return widen(even_row, from, to, convert);
}
