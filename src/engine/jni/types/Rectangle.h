#pragma once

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
      : left(l), right(r), top(t), bottom(b), width(r - l + 1), height(b - t + 1) {}

  float Area() const;
  int getCenterX() const;
  int getCenterY() const;
  bool contains(int x, int y) const;
};
