/*
 * Gathers the listed columns of one image row into packed 3-byte pixels; columns may repeat or
 * come in any order.
 */
#include "image/mat_crop.h"

#include <cstddef>

void MatCrop::row(int y, const int* columns, int count, unsigned char* bgr) const {
  const unsigned char* p = image_.ptr<unsigned char>(y);
  for (int i = 0; i < count; ++i, bgr += 3) {
    const unsigned char* q = p + 3 * static_cast<std::ptrdiff_t>(columns[i]);
    bgr[0] = q[0];
    bgr[1] = q[1];
    bgr[2] = q[2];
  }
}
