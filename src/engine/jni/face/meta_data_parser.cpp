/*
 * Copies the application's packed byte records into kav structs. The rect, size and point parsers
 * make sure a record exists, then overwrite it through the little-endian readers; the face parser
 * builds new records for each face and stops at the first one it cannot allocate. The buffer must
 * hold every byte of the records asked for, 48 per face.
 */
#include "face/meta_data_parser.h"

#include <cstddef>
#include <exception>
#include <new>

#include "utils/kav_log.h"

namespace {

// Fields are assembled byte by byte: the wire order is little-endian whatever the host, and the
// application's buffer carries no alignment promise.
uint32_t read_u32(const char* p) {
  // Unsigned bytes keep values from 0x80 up from being sign-extended into the higher bytes; 10 01
  // 00 00 (hex) reads as 0x110, 272.
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
}

int32_t read_i32(const char* p) { return static_cast<int32_t>(read_u32(p)); }

uint64_t read_u64(const char* p) {
  // The low word comes first, and the high one is widened before the shift, since shifting 32 bits
  // by 32 is undefined.
  return static_cast<uint64_t>(read_u32(p)) | (static_cast<uint64_t>(read_u32(p + 4)) << 32);
}

void read_rect(const char* p, kav::Rect& r) {
  r.bottom = read_i32(p);
  r.left = read_i32(p + 4);
  r.right = read_i32(p + 8);
  r.top = read_i32(p + 12);
}

void read_point(const char* p, kav::Point& pt) {
  pt.x = read_i32(p);
  pt.y = read_i32(p + 4);
}

// Creates the record when out is empty; only allocation can fail, and that is reported.
template <typename T>
bool ensure_record(std::shared_ptr<T>& out) {
  try {
    if (!out) out = std::make_shared<T>();
    return true;
  } catch (const std::exception& e) {
    KAV_LOG("QK Debug: Exception occured during parsing metadata, %s", e.what());
    return false;
  }
}

// A new record for one piece of a face; null when it cannot be allocated.
template <typename T>
std::shared_ptr<T> new_record() {
  try {
    return std::make_shared<T>();
  } catch (const std::exception&) {
    // Null instead of an exception lets the face parser log which piece failed.
    return nullptr;
  }
}

}  // namespace

bool parse_kav_rect_shared(char* data, int /*size*/, std::shared_ptr<kav::Rect>& out) {
  // A null buffer is turned away before out is touched, so an earlier record keeps its values.
  if (data == nullptr) return false;
  if (!ensure_record(out)) return false;
  read_rect(data, *out);
  return true;
}

bool parse_kav_size_shared(char* data, int /*size*/, std::shared_ptr<kav::Size>& out) {
  if (data == nullptr) return false;
  if (!ensure_record(out)) return false;
  out->width = read_u64(data);
  out->height = read_u64(data + 8);
  return true;
}

bool parse_kav_point_shared(char* data, int /*size*/, std::shared_ptr<kav::Point>& out) {
  if (data == nullptr) return false;
  if (!ensure_record(out)) return false;
  read_point(data, *out);
  return true;
}

bool parse_kav_faces(char* data, int count, std::vector<kav::Face>& faces) {
  KAV_LOG("Face Debug: faceNum is %d", count);
  faces.clear();
  if (count < 1) return false;
  try {
    faces.resize(static_cast<std::size_t>(count));
  } catch (const std::exception& e) {
    // A count no buffer could back: keep nothing rather than a partial list.
    faces.clear();
    KAV_LOG("QK Debug: Exception occured during parsing metadata, %s", e.what());
    return false;
  }
  // Tested after the resize: a null buffer leaves count default faces whose bounds, eyes and mouth
  // are null pointers, so check the result before dereferencing them.
  if (data == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    // The index is widened before multiplying, as an int product would overflow from face 44739243
    // on; face 2 starts at byte 96.
    const char* rec = data + static_cast<std::size_t>(i) * kav::kFaceBytes;
    kav::Face& face = faces[static_cast<std::size_t>(i)];
    face.bounds = new_record<kav::Rect>();
    if (!face.bounds) {
      KAV_LOG("QK Debug: Problem in parsing face bounds in face Id %d", i);
      return false;
    }
    read_rect(rec, *face.bounds);
    face.score = read_i32(rec + 16);
    face.id = read_i32(rec + 20);
    face.leftEye = new_record<kav::Point>();
    if (!face.leftEye) {
      KAV_LOG("QK Debug: Problem in parsing face leftEye data in face Id %d", i);
      return false;
    }
    read_point(rec + 24, *face.leftEye);
    face.rightEye = new_record<kav::Point>();
    if (!face.rightEye) {
      KAV_LOG("QK Debug: Problem in parsing face rightEye data in face Id %d", i);
      return false;
    }
    read_point(rec + 32, *face.rightEye);
    face.mouth = new_record<kav::Point>();
    if (!face.mouth) {
      KAV_LOG("QK Debug: Problem in parsing face mouth data in face Id %d", i);
      return false;
    }
    read_point(rec + 40, *face.mouth);
  }
  return true;
}
