#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Reads typed values off the front of a fuzz input. Once the bytes run out every read yields zeros,
// so a short input is a valid input with defaults, never a reason to stop early.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return pos_ >= size_; }
  std::size_t remaining() const { return empty() ? 0 : size_ - pos_; }

  std::uint8_t u8() {
    std::uint8_t v = 0;
    read(&v, 1);
    return v;
  }
  std::uint16_t u16() {
    std::uint16_t v = 0;
    read(&v, sizeof v);
    return v;
  }
  std::int32_t i32() {
    std::int32_t v = 0;
    read(&v, sizeof v);
    return v;
  }
  float f32() {
    float v = 0.0f;
    read(&v, sizeof v);
    return v;
  }
  bool flag() { return (u8() & 1) != 0; }
  // A value in [0, n); 0 when n is 0.
  std::uint32_t below(std::uint32_t n) {
    if (n == 0) return 0;
    std::uint32_t v = 0;
    read(&v, n <= 256 ? 1 : (n <= 65536 ? 2 : 4));
    return v % n;
  }
  // A frame side: mostly 1..64 or 1..1024, sometimes one of the values at the edges of what the
  // frame checks must refuse (0, negatives, odd, INT_MAX, sides whose products overflow).
  int side() {
    static const int special[] = {0, -1, -2, 1, 2, 3, INT_MAX, INT_MIN, 1 << 30, 1 << 16, 46341, 715827882};
    const std::uint8_t sel = u8();
    if (sel < 200) return 1 + u16() % (sel < 100 ? 64 : 1024);
    return special[sel % (sizeof(special) / sizeof(special[0]))];
  }
  // A frame layout value: mostly one of 0..4 (the four layouts and one beyond), sometimes any int.
  int format() {
    const std::uint8_t sel = u8();
    return sel < 240 ? sel % 5 : static_cast<int>(i32());
  }
  // An orientation: mostly 0, 90, 180 or 270, sometimes any int.
  int orientation() {
    static const int quarter_turns[] = {0, 90, 180, 270};
    const std::uint8_t sel = u8();
    return sel < 240 ? quarter_turns[sel % 4] : static_cast<int>(i32());
  }
  // Up to n bytes (fewer when the input ends).
  std::string bytes(std::size_t n) {
    const std::size_t k = n < remaining() ? n : remaining();
    std::string out(reinterpret_cast<const char*>(data_ + pos_), k);
    pos_ += k;
    return out;
  }
  std::string rest() { return bytes(remaining()); }

 private:
  void read(void* out, std::size_t n) {
    const std::size_t k = n < remaining() ? n : remaining();
    if (k > 0) std::memcpy(out, data_ + pos_, k);
    pos_ += n;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};
