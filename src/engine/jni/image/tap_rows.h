#pragma once

#include <cstdint>

// Takes the horizontal sums of a resize's source rows one row at a time, in their order, as a
// source makes them (CropPixels::tap_sums): the vertical pass can use each row while it is still in
// the cache instead of all of them after.
class TapRows {
 public:
  virtual ~TapRows() = default;
  // Where the sums of row k (3 values a destination column) are to be written, asked just before;
  // rows k and k + 1 may be asked for and written together before row k is made.
  virtual std::int32_t* row(int k) = 0;
  // Row k's sums are written.
  virtual void made(int k) = 0;
};
