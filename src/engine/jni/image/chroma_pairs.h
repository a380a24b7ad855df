#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

// The chroma pairs (camera columns 2p and 2p + 1, which share their chroma) holding chosen camera
// columns of a 4:2:0 frame, for converting those columns alone: the pairs in ascending order, where
// each chosen column lands when the pairs' bytes are gathered side by side, and the gathering.
class ChromaPairs {
 public:
  // The columns (any order, repeats allowed). Afterwards column i is pixel index(i) of a row
  // converted from the gathered pairs.
  void select(const std::ptrdiff_t* columns, int count);
  int index(int i) const { return index_[static_cast<std::size_t>(i)]; }

  // The first camera column of each pair, ascending.
  const std::vector<std::ptrdiff_t>& pairs() const { return pairs_; }

  // The two bytes of each of the first count pairs of a row pair's luma rows (luma1 may be null, for
  // one row) and its chroma row, side by side into out0, out1 and out_chroma (in one walk: the
  // pairs lie far apart in the frame).
  void gather(std::size_t count, const unsigned char* luma0, const unsigned char* luma1, const unsigned char* chroma,
              unsigned char* out0, unsigned char* out1, unsigned char* out_chroma) const {
    for (std::size_t k = 0; k < count; ++k) {
      const std::ptrdiff_t x = pairs_[k];
      std::memcpy(out0 + 2 * k, luma0 + x, 2);
      if (luma1 != nullptr) std::memcpy(out1 + 2 * k, luma1 + x, 2);
      std::memcpy(out_chroma + 2 * k, chroma + x, 2);
    }
  }

 private:
  std::vector<std::ptrdiff_t> pairs_;
  std::vector<int> index_;
};
