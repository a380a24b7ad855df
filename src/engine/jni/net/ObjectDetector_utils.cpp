#include "net/ObjectDetector_utils.h"

#include <climits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "net/get_json_str_object_detector.h"
#include "utils/kav_log.h"

namespace {

// Values of a detection-output row: image id, class id, score, x1, y1, x2, y2.
constexpr int kDetectionRowValues = 7;
// Values of a decoded row: x1, y1, x2, y2, score, class id.
constexpr int kDecodedRowValues = 6;

// float -> int toward zero. A model's raw output may be anything; out-of-range values saturate
// (a NaN gives 0) instead of being converted with undefined results.
int truncate_to_int(float v) {
  if (v != v) return 0;
  if (v <= -2147483648.0f) return INT_MIN;
  if (v >= 2147483648.0f) return INT_MAX;
  return static_cast<int>(v);
}

void clamp_corners(int& left, int& top, int& right, int& bottom, int width, int height) {
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right < 0) right = 0;
  if (bottom < 0) bottom = 0;
  if (left > width) left = width;
  if (right > width) right = width;
  if (top > height) top = height;
  if (bottom > height) bottom = height;
}

// What the conversions need of a label document: the tag names, in row order, for the trace
// lines, and tag_id -> cluster name.
struct LabelTable {
  std::vector<std::string> tag_names;
  std::map<int, std::string> cluster_names;
};

// Reads the rows in order. With log_each, each row's tag name is logged as soon as the row is
// reached, so a malformed row leaves the lines of the rows before it.
LabelTable read_label_table(const nlohmann::json& document, bool log_each) {
  LabelTable table;
  for (const nlohmann::json& tag : document.at("tags")) {
    std::string tag_name = tag.at("tag_name").get<std::string>();
    if (log_each) KAV_LOG("TQ Debug: cluster tag: %s", tag_name.c_str());
    const int tag_id = tag.at("tag_id").get<int>();
    // The cluster id is part of every label row; it is checked for its type but nothing names by it.
    (void)tag.at("cluster_id").get<int>();
    table.cluster_names[tag_id] = tag.at("cluster_name").get<std::string>();
    table.tag_names.push_back(std::move(tag_name));
  }
  return table;
}

void log_tag_names(const LabelTable& table) {
  for (const std::string& name : table.tag_names) KAV_LOG("TQ Debug: cluster tag: %s", name.c_str());
}

// The shipped label document is a constant of the library, yet parsing it cost more than converting
// a frame's rows; it is read once, on first use (a function-local static is initialised once even
// when several threads convert at the same time), and every conversion still logs the tag names.
const LabelTable& shipped_label_table() {
  static const LabelTable table = read_label_table(get_json_str_object_detector(), false);
  return table;
}

void append_entity(std::vector<Entity>& out, const std::map<int, std::string>& names, float x1, float y1, float x2,
                   float y2, float score, float class_id, int width, int height) {
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  int left = truncate_to_int(x1 * w);
  int top = truncate_to_int(y1 * h);
  int right = truncate_to_int(x2 * w);
  int bottom = truncate_to_int(y2 * h);
  clamp_corners(left, top, right, bottom, width, height);
  const auto name = names.find(truncate_to_int(class_id));
  if (name == names.end()) return;
  Entity entity;
  entity.object_label = name->second;
  entity.object_score = score;
  entity.box = Rectangle(left, top, right, bottom);
  out.push_back(std::move(entity));
}

// Both conversions ask for the label table only once they know there is something to convert.
template <typename TableSource>
std::vector<Entity> convert_tensor(Tensor3D<float>& rows, int width, int height, const TableSource& table_source) {
  std::vector<Entity> entities;
  if (rows.d2 > 0 && (rows.data == nullptr || rows.d3 < kDetectionRowValues)) {
    KAV_LOG("TQ Debug: detection output rows of %d values, expected at least %d", rows.d3, kDetectionRowValues);
    return entities;
  }
  // A lone row with class -1 is how the model says it found nothing.
  if (rows.d2 == 1 && truncate_to_int(rows.row(0)[1]) == -1) return entities;

  const LabelTable& table = table_source();
  entities.reserve(rows.d2 > 0 ? rows.d2 : 0);
  for (int i = 0; i < rows.d2; ++i) {
    const float* r = rows.data + static_cast<long>(i) * rows.d3;
    append_entity(entities, table.cluster_names, r[3], r[4], r[5], r[6], r[2], r[1], width, height);
  }
  return entities;
}

template <typename TableSource>
std::vector<Entity> convert_rows(std::vector<std::vector<float>>& rows, int width, int height,
                                 const TableSource& table_source) {
  std::vector<Entity> entities;
  const LabelTable& table = table_source();
  entities.reserve(rows.size());
  for (const std::vector<float>& r : rows) {
    // Our decoders always deliver six values; a shorter row has nothing to convert.
    if (r.size() < static_cast<size_t>(kDecodedRowValues)) continue;
    append_entity(entities, table.cluster_names, r[0], r[1], r[2], r[3], r[4], r[5], width, height);
  }
  return entities;
}

const LabelTable& logged_shipped_table() {
  const LabelTable& table = shipped_label_table();
  log_tag_names(table);
  return table;
}

}  // namespace

std::vector<Entity> convert_tensor_3d_to_entities(Tensor3D<float>& rows, int width, int height,
                                                  const std::function<nlohmann::json()>& label_document) {
  return convert_tensor(rows, width, height, [&] { return read_label_table(label_document(), true); });
}

std::vector<Entity> convert_vector_2d_to_entities(std::vector<std::vector<float>>& rows, int width, int height,
                                                  const std::function<nlohmann::json()>& label_document) {
  return convert_rows(rows, width, height, [&] { return read_label_table(label_document(), true); });
}

std::vector<Entity> convert_tensor_3d_to_entities(Tensor3D<float>& rows, int width, int height) {
  return convert_tensor(rows, width, height, logged_shipped_table);
}

std::vector<Entity> convert_vector_2d_to_entities(std::vector<std::vector<float>>& rows, int width, int height) {
  return convert_rows(rows, width, height, logged_shipped_table);
}

void check_corner_cases(Rectangle& box, int& width, int& height) {
  clamp_corners(box.left, box.top, box.right, box.bottom, width, height);
}
