#pragma once

#include <cstdint>

// An integer box with inclusive corners.
struct Rectangle {
  int left = -1;
  int right = -1;
  int top = -1;
  int bottom = -1;
  int width = -1;
  int height = -1;

  Rectangle() = default;
  // Corners in (left, top, right, bottom) order, not field order.
  Rectangle(int l, int t, int r, int b)
      : left(l), right(r), top(t), bottom(b), width(extent(l, r)), height(extent(t, b)) {}

  float Area() const;
  int getCenterX() const;
  int getCenterY() const;
  bool contains(int x, int y) const;

 private:
  // Boxes come from camera metadata and network output, so a corner may be anything; the sizes are
  // worked out wide (and wrap, rather than overflow, for boxes no frame can hold).
  static int extent(int lo, int hi) {
    return static_cast<int>(static_cast<uint32_t>(static_cast<int64_t>(hi) - lo + 1));
  }
};
