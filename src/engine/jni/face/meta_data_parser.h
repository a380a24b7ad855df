#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The records the camera application hands in with its metadata calls, and the parsers that copy
// them out of the application's byte buffers. The byte layout is an interface with the application:
// little-endian, packed, in the field order of the wire records below (not of the structs).
namespace kav {

// Wire record: 16 bytes, bottom, left, right, top (int32 each).
struct Rect {
  int32_t bottom = 0;
  int32_t left = 0;
  int32_t right = 0;
  int32_t top = 0;

  // A usable box: non-negative origin and a positive extent on both axes.
  bool isValid() const { return left >= 0 && top >= 0 && right > 0 && bottom > 0 && left < right && top < bottom; }
  bool isInvalid() const { return !isValid(); }
};

// Wire record: 16 bytes, width, height (uint64 each).
struct Size {
  uint64_t width = 0;
  uint64_t height = 0;

  bool isEmpty() const { return width == 0 || height == 0; }
};

// Wire record: 8 bytes, x, y (int32 each).
struct Point {
  int32_t x = 0;
  int32_t y = 0;
};

// Wire record: 48 bytes; bounds (Rect), score (int32, percent), id (int32), left eye, right eye,
// mouth (Point each).
struct Face {
  std::shared_ptr<Rect> bounds;
  int32_t score = 0;
  // Carried along with the face; the detector never reads it.
  int32_t id = 0;
  std::shared_ptr<Point> leftEye;
  std::shared_ptr<Point> rightEye;
  std::shared_ptr<Point> mouth;
};

constexpr int kRectBytes = 16;
constexpr int kSizeBytes = 16;
constexpr int kPointBytes = 8;
constexpr int kFaceBytes = 48;

}  // namespace kav

// Each parser reads exactly one record from data; size is only the caller's record count and is not
// a byte length. An empty out gets a new record; an existing one is overwritten in place, so every
// holder of that shared record sees the new values.
bool parse_kav_rect_shared(char* data, int size, std::shared_ptr<kav::Rect>& out);
bool parse_kav_size_shared(char* data, int size, std::shared_ptr<kav::Size>& out);
bool parse_kav_point_shared(char* data, int size, std::shared_ptr<kav::Point>& out);

// Reads count consecutive 48-byte face records. faces always ends up holding count entries (none
// for count < 1); false when count < 1 or a face could not be filled.
bool parse_kav_faces(char* data, int count, std::vector<kav::Face>& faces);
