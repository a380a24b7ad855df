/*
 * Turns a JSON description of camera metadata into the binary records the detector takes. load
 * reads the file and leaves the work to parse, which checks each member, packs it into bytes and
 * appends it to records_; send then passes those records on, in the order they were built. That
 * order is fixed by the sequence of checks in parse, not by the order of members in the file. When
 * parsing fails, the object may hold only part of the records, so use it only after a true result.
 */
#include "FaceMetadata.h"

#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

namespace scene_detect {
namespace {

using nlohmann::json;

// Writes the lowest byte first whatever the host's byte order: 258 becomes 02 01 00 00. Going
// through the unsigned type gives negative values their two's complement bytes, so -1 becomes four
// FF bytes.
void put_i32(std::vector<char>& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void put_u64(std::vector<char>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// n whole numbers in the 32-bit range from a JSON array.
bool ints(const json& j, std::size_t n, std::vector<std::int64_t>& out, std::int64_t min, std::int64_t max) {
  if (!j.is_array() || j.size() != n) return false;
  out.clear();
  for (const json& v : j) {
    // A number written with a decimal point is refused even when it is whole, such as 3.0.
    if (!v.is_number_integer()) return false;
    const auto x = v.get<std::int64_t>();
    if (x < min || x > max) return false;
    out.push_back(x);
  }
  return true;
}

// Checking against these limits is what makes the later casts to 32 bits lossless.
constexpr std::int64_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();

// Rectangles travel as bottom, left, right, top.
void put_rect(std::vector<char>& out, const std::vector<std::int64_t>& ltrb) {
  // The input order is left, top, right, bottom, so [10, 20, 110, 220] is written as 220, 10, 110,
  // 20.
  put_i32(out, static_cast<std::int32_t>(ltrb[3]));
  put_i32(out, static_cast<std::int32_t>(ltrb[0]));
  put_i32(out, static_cast<std::int32_t>(ltrb[2]));
  put_i32(out, static_cast<std::int32_t>(ltrb[1]));
}

}  // namespace

bool FaceMetadata::load(const std::string& path, FaceMetadata& out, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read metadata file '" + path + "'";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (!parse(text.str(), out, error)) {
    error = "metadata file '" + path + "': " + error;
    return false;
  }
  return true;
}

bool FaceMetadata::parse(const std::string& text, FaceMetadata& out, std::string& error) {
  // The false argument turns exceptions off: malformed text gives a discarded value, tested next.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "not a JSON object";
    return false;
  }
  out.records_.clear();
  std::vector<std::int64_t> v;
  // Unknown names are refused, so a misspelt member is reported instead of being silently ignored.
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& key = it.key();
    if (key != "active_array" && key != "image_size" && key != "crop_region" && key != "crop_center" &&
        key != "faces") {
      error = "unknown member \"" + key + "\"";
      return false;
    }
  }
  if (doc.contains("active_array")) {
    if (!ints(doc["active_array"], 4, v, kMin32, kMax32)) {
      error = "\"active_array\" must be [left, top, right, bottom]";
      return false;
    }
    // The size argument counts items, not bytes: 1 for this 16-byte rectangle.
    Record r{iudl::ACTIVE_ARRAY_SIZE, {}, 1};
    put_rect(r.bytes, v);
    out.records_.push_back(std::move(r));
  }
  if (doc.contains("image_size")) {
    // The minimum is 0 because the values are written as unsigned 64-bit numbers, where -1 would
    // become an enormous size.
    if (!ints(doc["image_size"], 2, v, 0, kMax32)) {
      error = "\"image_size\" must be [width, height]";
      return false;
    }
    Record r{iudl::IMAGE_SIZE, {}, 1};
    put_u64(r.bytes, static_cast<std::uint64_t>(v[0]));
    put_u64(r.bytes, static_cast<std::uint64_t>(v[1]));
    out.records_.push_back(std::move(r));
  }
  if (doc.contains("crop_region")) {
    if (!ints(doc["crop_region"], 4, v, kMin32, kMax32)) {
      error = "\"crop_region\" must be [left, top, right, bottom]";
      return false;
    }
    Record r{iudl::CROP_REGION, {}, 1};
    put_rect(r.bytes, v);
    out.records_.push_back(std::move(r));
  }
  if (doc.contains("crop_center")) {
    if (!ints(doc["crop_center"], 2, v, kMin32, kMax32)) {
      error = "\"crop_center\" must be [x, y]";
      return false;
    }
    Record r{iudl::CROP_CENTER, {}, 1};
    put_i32(r.bytes, static_cast<std::int32_t>(v[0]));
    put_i32(r.bytes, static_cast<std::int32_t>(v[1]));
    out.records_.push_back(std::move(r));
  }
  if (doc.contains("faces")) {
    const json& faces = doc["faces"];
    if (!faces.is_array()) {
      error = "\"faces\" must be a list";
      return false;
    }
    // Each face takes 48 bytes: 16 for the box, 4 for the score, 4 for the id and 8 for each of
    // three points. Two faces therefore make 96 bytes with a size argument of 2.
    Record r{iudl::FACES, {}, static_cast<int>(faces.size())};
    for (std::size_t i = 0; i < faces.size(); ++i) {
      const json& f = faces[i];
      const std::string which = "face " + std::to_string(i) + ": ";
      // The contains test must come before the lookup, since reading a missing key of a const JSON
      // object is undefined.
      if (!f.is_object() || !f.contains("box") || !ints(f["box"], 4, v, kMin32, kMax32)) {
        error = which + "\"box\" must be [left, top, right, bottom]";
        return false;
      }
      put_rect(r.bytes, v);
      // A face without a score counts as fully certain.
      std::int64_t score = 100;
      if (f.contains("score")) {
        if (!f["score"].is_number_integer() || f["score"].get<std::int64_t>() < 0 ||
            f["score"].get<std::int64_t>() > 100) {
          error = which + "\"score\" must be a whole percentage from 0 to 100";
          return false;
        }
        score = f["score"].get<std::int64_t>();
      }
      put_i32(r.bytes, static_cast<std::int32_t>(score));
      put_i32(r.bytes, 0);  // the camera's face id; the detector does not use it
      for (const char* point : {"left_eye", "right_eye", "mouth"}) {
        // A missing point is still written, as 0, 0, because every face must fill the same 48
        // bytes for the next one to start at the right offset.
        std::vector<std::int64_t> p{0, 0};
        if (f.contains(point) && !ints(f[point], 2, p, kMin32, kMax32)) {
          error = which + "\"" + point + "\" must be [x, y]";
          return false;
        }
        put_i32(r.bytes, static_cast<std::int32_t>(p[0]));
        put_i32(r.bytes, static_cast<std::int32_t>(p[1]));
      }
    }
    // An empty list would only make the detector forget its metadata; no faces is no record.
    if (r.size > 0) out.records_.push_back(std::move(r));
  }
  return true;
}

void FaceMetadata::send(iudl::SceneDetectorAbstract& detector) const {
  for (const Record& r : records_) {
    // The pointer leads into records_, so it stays valid only while this object lives and is not
    // parsed into again. The cast only removes const to suit the parameter type.
    detector.setSceneInfo(const_cast<char*>(r.bytes.data()), r.size, r.kind);
  }
}

}  // namespace scene_detect
