#include "types/Rectangle.h"

float Rectangle::Area() const { return static_cast<float>((right + 1 - left) * (bottom + 1 - top)); }

int Rectangle::getCenterX() const { return (left + right) / 2; }

int Rectangle::getCenterY() const { return (top + bottom) / 2; }

bool Rectangle::contains(int x, int y) const {
  return left <= x && x <= right && top <= y && y <= bottom;
}
