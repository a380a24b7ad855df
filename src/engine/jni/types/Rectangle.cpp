#include "types/Rectangle.h"

// Worked out in double: exact, and so the same figure as int arithmetic, for every box a frame can
// hold, and no overflow for the corners bad metadata may bring.
float Rectangle::Area() const {
  const double w = static_cast<double>(static_cast<int64_t>(right) + 1 - left);
  const double h = static_cast<double>(static_cast<int64_t>(bottom) + 1 - top);
  return static_cast<float>(w * h);
}

int Rectangle::getCenterX() const { return (left + right) / 2; }

int Rectangle::getCenterY() const { return (top + bottom) / 2; }

bool Rectangle::contains(int x, int y) const { return left <= x && x <= right && top <= y && y <= bottom; }
