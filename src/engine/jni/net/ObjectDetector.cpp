/*
 * Runs the network on an image region and turns its output layers into entities. The layer names
 * choose the route: "detection_out" is converted directly, "mbox_loc" with "mbox_conf" goes
 * through box decoding and suppression, and "output" goes through the decoder made at
 * construction. Each route fetches its layers from the last forward_pass() and gives the converter
 * the crop size which that call stored, so a forward pass must come first. Missing or empty layers
 * give an empty list.
 */
#include "net/ObjectDetector.h"

#include <chrono>
#include <utility>

#include "net/DecodeBoxesSSD.h"
#include "net/Decoder_ridediri.h"
#include "net/Nms_ssd.h"
#include "net/ObjectDetector_utils.h"
#include "utils/kav_log.h"

namespace {

// Built on first use and then shared; the order matters, since a label's position is its class
// number in the decoder.
const std::vector<std::string>& detector_labels() {
  static const std::vector<std::string> labels = {"object", "person", "head", "text", "text_invalid"};
  return labels;
}

// The row views read d2 rows of d3 values on the word of the outer sizes being 1: a layer with a
// size of 0 (or a negative one) holds nothing to read, whatever its other sizes say.
bool holds_values(int d0, int d1, int d2, int d3) { return d0 > 0 && d1 > 0 && d2 > 0 && d3 > 0; }

}  // namespace

// The names are copied into the base and only then moved into the member. The base is initialized
// first, so moving them there would leave layer_names empty.
ObjectDetector::ObjectDetector(std::string model_path, std::string module_name, std::vector<std::string> layer_names_,
                               std::int32_t compute_unit, std::int32_t execution_data_type)
    : NNet(std::move(model_path), std::move(module_name), layer_names_, compute_unit, execution_data_type),
      layer_names(std::move(layer_names_)) {
  KAV_LOG("QK Debug: ObjectDetector::ObjectDetector 0: Creating Ridediri [%d]", static_cast<int>(layer_names.size()));
  setup_decoder();
}

ObjectDetector::ObjectDetector(std::string model_path, std::string module_name, std::vector<std::string> layer_names_,
                               std::int32_t compute_unit, std::int32_t execution_data_type, std::int32_t latency,
                               InitCallback callback)
    : NNet(std::move(model_path), std::move(module_name), layer_names_, compute_unit, execution_data_type, latency,
           std::move(callback)),
      layer_names(std::move(layer_names_)) {
  KAV_LOG("QK Debug: ObjectDetector::ObjectDetector 1: Creating Ridediri [%d]", static_cast<int>(layer_names.size()));
  setup_decoder();
}

// The decoder is made here, on the constructing thread, so that it exists before the first frame
// even while the model still opens in the background.
void ObjectDetector::setup_decoder() {
  // Networks with other layers leave decoder null, and get_box_entities_customlayer() checks for
  // that before using it.
  if (layer_names.size() != 1 || layer_names[0] != "output") return;
  std::vector<std::string> labels = detector_labels();
  KAV_LOG("QK Debug: ObjectDetector::ObjectDetector: Creating Ridediri");
  decoder = std::make_unique<RidedIriDecoder>();
  for (const std::string& label : labels) {
    KAV_LOG("QK Debug: ObjectDetector::ObjectDetector: inited labels:%s", label.c_str());
  }
  decoder->setdetectorparams({416, 416}, 5, labels, 0.3f, 0.4f);
}

ObjectDetector::~ObjectDetector() = default;

std::vector<std::string> ObjectDetector::getLayerNames() { return layer_names; }

// Chooses the route by exact names, count and order; anything else, including "mbox_conf" before
// "mbox_loc", gives an empty list. Only the "detection_out" route writes d0 to d3, while the other
// two use sizes of their own and leave the caller's untouched.
std::vector<Entity> ObjectDetector::get_box_entities(const std::vector<std::string>& names, int& d0, int& d1, int& d2,
                                                     int& d3) {
  if (names.size() == 1 && names[0] == "detection_out") {
    return get_box_entities(std::string("detection_out"), d0, d1, d2, d3);
  }
  if (names.size() == 1 && names[0] == "output") {
    return get_box_entities_customlayer("output");
  }
  if (names.size() == 2 && names[0] == "mbox_loc" && names[1] == "mbox_conf") {
    return get_box_entities_post_nms("mbox_loc", "mbox_conf");
  }
  return {};
}

std::vector<Entity> ObjectDetector::get_box_entities(const std::string& layer_name, int& d0, int& d1, int& d2,
                                                     int& d3) {
  float* p = get_layer_output(layer_name, d0, d1, d2, d3);
  KAV_LOG("QK Debug: ObjectDetector::get_box_entities : %d, %d, %d, %d", d0, d1, d2, d3);
  // A null pointer means the layer was not delivered, and the sizes may then hold whatever the
  // caller passed in, so both conditions are needed before a view is built.
  if (p == nullptr || !holds_values(d0, d1, d2, d3)) return {};
  Tensor3D<float> rows{p, d1, d2, d3};
  return convert_tensor_3d_to_entities(rows, crop_width, crop_height);
}

// Holds two layer pointers at once, which works because get_layer_output() keeps them valid
// together until the next forward pass.
std::vector<Entity> ObjectDetector::get_box_entities_post_nms(const std::string& loc_layer,
                                                              const std::string& conf_layer) {
  int l0 = 0, l1 = 0, l2 = 0, l3 = 0;
  int c0 = 0, c1 = 0, c2 = 0, c3 = 0;
  float* loc = get_layer_output(loc_layer, l0, l1, l2, l3);
  float* conf = get_layer_output(conf_layer, c0, c1, c2, c3);
  KAV_LOG("QK Debug: ObjectDetector::get_box_entities : %d, %d, %d, %d", l0, l1, l2, l3);
  if (loc == nullptr || conf == nullptr || !holds_values(l0, l1, l2, l3) || !holds_values(c0, c1, c2, c3)) {
    return {};
  }
  std::vector<SSDBox> boxes = DecodeBoxesSSD::decode(Tensor2D<float>(loc, false, l2, l3));
  // Overwrites the score layer with probabilities. The view is c2 rows of c3 values, and with the
  // default tuning nms() returns nothing unless there are at least 8190 rows of 5.
  std::vector<std::vector<float>> kept = NMS_SSD::nms(boxes, Tensor2D<float>(conf, false, c2, c3), 5);
  return convert_vector_2d_to_entities(kept, crop_width, crop_height);
}

std::vector<Entity> ObjectDetector::get_box_entities_customlayer(const std::string& layer_name) {
  int d0 = 0, d1 = 0, d2 = 0, d3 = 0;
  float* p = get_layer_output(layer_name, d0, d1, d2, d3);
  KAV_LOG("QK Debug: ObjectDetector::get_box_entities : %d, %d, %d, %d", d0, d1, d2, d3);
  if (p == nullptr || !holds_values(d0, d1, d2, d3)) return {};
  if (layer_name != "output" || !decoder) {
    KAV_LOG("QK Debug: Error!! Missing Decoder!!");
    return {};
  }
  const auto start = std::chrono::steady_clock::now();
  Tensor2D<float> feats(p, false, d2, d3);
  // The decoder reads the layer as d2 rows of d3 values and returns one row per detection, with
  // the class in the sixth place.
  std::vector<std::vector<float>> rows = decoder->decode(feats);
  const auto end = std::chrono::steady_clock::now();
  KAV_LOG("QK Debug: Time taken for decode + nms with Ridediri decoder: %0.3f ms", duration_ms(start, end));
  // The decoder counts classes from 0; the label document's ids start at 1.
  for (std::vector<float>& row : rows) {
    // Class 0, "object", becomes 1 and class 4, "text_invalid", becomes 5. A row of five values or
    // fewer has no class to shift and passes unchanged.
    if (row.size() > 5) row[5] = row[5] + 1.0f;
  }
  return convert_vector_2d_to_entities(rows, crop_width, crop_height);
}

// Runs and reads in one call, so no other pass on this thread can replace the outputs in between.
// A failed run returns an empty list, just as a region without detections does; a caller that must
// tell them apart has to call forward_pass() itself.
std::vector<Entity> ObjectDetector::get_box_entities_processed(const void* buffer, int width, int height, int left,
                                                               int top, int right, int bottom,
                                                               const std::string& layer_name) {
  if (!forward_pass(buffer, width, height, left, top, right, bottom)) return {};
  int d0 = 0, d1 = 0, d2 = 0, d3 = 0;
  return get_box_entities(layer_name, d0, d1, d2, d3);
}
