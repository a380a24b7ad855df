#pragma once

#include <cstdint>
#include <vector>

// Builds metadata records byte by byte, little-endian, the way the camera application lays them out.
class RecordBytes {
 public:
  RecordBytes& i32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) bytes_.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
    return *this;
  }
  RecordBytes& u64(uint64_t v) {
    for (int k = 0; k < 8; ++k) bytes_.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
    return *this;
  }
  // Wire order of a rectangle: bottom, left, right, top.
  RecordBytes& rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return i32(bottom).i32(left).i32(right).i32(top);
  }
  RecordBytes& point(int32_t x, int32_t y) { return i32(x).i32(y); }
  RecordBytes& size(uint64_t w, uint64_t h) { return u64(w).u64(h); }
  RecordBytes& face(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t score, int32_t id = 0) {
    return rect(left, top, right, bottom).i32(score).i32(id).point(0, 0).point(0, 0).point(0, 0);
  }

  // A heap copy of exactly the bytes written, so that reading past the record is caught by the
  // address sanitizer.
  std::vector<char> take() const { return bytes_; }
  std::size_t length() const { return bytes_.size(); }

 private:
  std::vector<char> bytes_;
};
