/*
 * Turns chosen camera columns into a sorted list of distinct even pair starts, plus each column's
 * place among the gathered pairs.
 */
#include "image/chroma_pairs.h"

#include <algorithm>

namespace {

std::ptrdiff_t pair_of(std::ptrdiff_t column) { return column & ~static_cast<std::ptrdiff_t>(1); }

}  // namespace

void ChromaPairs::select(const std::ptrdiff_t* columns, int count) {
  const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
  pairs_.resize(n);
  std::transform(columns, columns + n, pairs_.begin(), pair_of);
  std::sort(pairs_.begin(), pairs_.end());
  pairs_.erase(std::unique(pairs_.begin(), pairs_.end()), pairs_.end());
  index_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto at = std::lower_bound(pairs_.begin(), pairs_.end(), pair_of(columns[i]));
    // Columns 7, 2, 6 give pairs 2, 6 and indexes 3, 0, 2.
    index_[i] = static_cast<int>(2 * (at - pairs_.begin()) + (columns[i] & 1));
  }
}
