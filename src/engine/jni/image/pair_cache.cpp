#include "image/pair_cache.h"

#include <algorithm>

namespace {

// Calls convert(a, b) for what [from, to) adds to the columns [have_from, have_to) (and any gap
// between), and widens those to cover both.
template <typename Convert>
void widen(std::ptrdiff_t& have_from, std::ptrdiff_t& have_to, std::ptrdiff_t from, std::ptrdiff_t to,
           const Convert& convert) {
  if (have_from >= have_to) {
    if (from < to) convert(from, to);
    have_from = from;
    have_to = to;
    return;
  }
  if (from < have_from) convert(from, have_from);
  if (have_to < to) convert(have_to, to);
  have_from = std::min(from, have_from);
  have_to = std::max(to, have_to);
}

}  // namespace

void PairCache::start(std::ptrdiff_t first_pair, int pair_count, std::ptrdiff_t first_column, int span) {
  first_pair_ = first_pair;
  first_column_ = first_column;
  span_ = span;
  // Bytes to spare past the last pair: readers copy pixels four bytes at a time, and the pass over
  // the taps reads eight from a pixel.
  pixels_.resize(2 * 3 * static_cast<std::size_t>(span) * static_cast<std::size_t>(pair_count) + 8);
  from_.assign(2 * static_cast<std::size_t>(pair_count), 0);
  to_.assign(2 * static_cast<std::size_t>(pair_count), 0);
}

std::size_t PairCache::first_row(std::ptrdiff_t even_row) const {
  return 2 * static_cast<std::size_t>(even_row / 2 - first_pair_);
}

unsigned char* PairCache::at(std::size_t row, std::ptrdiff_t column) {
  return pixels_.data() + 3 * (static_cast<std::ptrdiff_t>(row) * span_ + column - first_column_);
}

template <typename PairConverter>
void PairCache::widen_both(std::size_t first, std::ptrdiff_t even_row, std::ptrdiff_t from, std::ptrdiff_t to,
                           const PairConverter& convert) {
  widen(from_[first], to_[first], from, to, [&](std::ptrdiff_t a, std::ptrdiff_t b) {
    convert(even_row, static_cast<int>(a), static_cast<int>(b), at(first, a), at(first + 1, a));
  });
  from_[first + 1] = from_[first];
  to_[first + 1] = to_[first];
}

const unsigned char* PairCache::pair(std::ptrdiff_t even_row, Rows rows, std::ptrdiff_t from, std::ptrdiff_t to,
                                     const Nv21SpanConverter& convert) {
  const std::size_t first = first_row(even_row);
  if (rows == kBoth && from_[first] == from_[first + 1] && to_[first] == to_[first + 1]) {
    // Both rows hold the same columns: what is missing is converted a pair at a time.
    widen_both(first, even_row, from, to, convert);
    return at(first, first_column_);
  }
  for (std::size_t which = 0; which < 2; ++which) {
    if ((rows & (1u << which)) == 0) continue;
    widen(from_[first + which], to_[first + which], from, to, [&](std::ptrdiff_t a, std::ptrdiff_t b) {
      convert(even_row + static_cast<std::ptrdiff_t>(which), static_cast<int>(a), static_cast<int>(b),
              at(first + which, a));
    });
  }
  return at(first, first_column_);
}

const unsigned char* PairCache::pair(std::ptrdiff_t even_row, std::ptrdiff_t from, std::ptrdiff_t to,
                                     const Nv12SpanConverter& convert) {
  // Widened to whole chroma pairs (inside the kept columns): an odd end would have its pair
  // converted aside, and again when a later reader asks for the column beside it.
  const std::ptrdiff_t lo = std::max(first_column_, from & ~std::ptrdiff_t{1});
  const std::ptrdiff_t hi = std::min(first_column_ + span_, (to + 1) & ~std::ptrdiff_t{1});
  const std::size_t first = first_row(even_row);
  widen_both(first, even_row, lo, std::max(lo, hi), convert);
  return at(first, first_column_);
}
