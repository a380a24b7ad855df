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

const unsigned char* PairCache::pair(std::ptrdiff_t even_row, std::ptrdiff_t from, std::ptrdiff_t to,
                                     const Nv21SpanConverter& convert) {
  const std::size_t p = static_cast<std::size_t>(even_row / 2 - first_pair_);
  const std::ptrdiff_t row = 3 * static_cast<std::ptrdiff_t>(span_);
  unsigned char* pixels = pixels_.data() + p * 2 * static_cast<std::size_t>(row);
  const auto convert_columns = [&](std::ptrdiff_t a, std::ptrdiff_t b) {
    if (a >= b) return;
    unsigned char* out = pixels + 3 * (a - first_column_);
    convert(even_row, static_cast<int>(a), static_cast<int>(b), out, out + row);
  };
  std::ptrdiff_t& have_from = from_[p];
  std::ptrdiff_t& have_to = to_[p];
  if (have_from >= have_to) {
    convert_columns(from, to);
    have_from = from;
    have_to = to;
  } else {
    // What is missing on either side, and any gap between it and what the pair holds.
    convert_columns(std::min(from, have_from), have_from);
    convert_columns(have_to, std::max(to, have_to));
    have_from = std::min(from, have_from);
    have_to = std::max(to, have_to);
  }
  return pixels;
}
