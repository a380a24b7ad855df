#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/NNet.h"
#include "types/Entity.h"

class RidedIriDecoder;

// The object detector network. Its output layout, and so its decoder, is chosen by the names of
// the output layers it is opened with: ["detection_out"], ["mbox_loc", "mbox_conf"] or ["output"].
class ObjectDetector : public NNet {
 public:
  ObjectDetector(std::string model_path, std::string module_name, std::vector<std::string> layer_names,
                 std::int32_t compute_unit, std::int32_t execution_data_type);
  ObjectDetector(std::string model_path, std::string module_name, std::vector<std::string> layer_names,
                 std::int32_t compute_unit, std::int32_t execution_data_type, std::int32_t latency,
                 InitCallback callback);
  // Virtual so that a detector replacing one of the decoding paths is destroyed whole through a
  // pointer to this class.
  virtual ~ObjectDetector();

  virtual std::vector<std::string> getLayerNames();
  // Reads one layer as rows of (image id, class id, score, x1, y1, x2, y2).
  virtual std::vector<Entity> get_box_entities(const std::string& layer_name, int& d0, int& d1, int& d2, int& d3);
  // Picks the decoding path from the layer names.
  virtual std::vector<Entity> get_box_entities(const std::vector<std::string>& layer_names, int& d0, int& d1, int& d2,
                                               int& d3);
  virtual std::vector<Entity> get_box_entities_post_nms(const std::string& loc_layer, const std::string& conf_layer);
  virtual std::vector<Entity> get_box_entities_customlayer(const std::string& layer_name);
  virtual std::vector<Entity> get_box_entities_processed(const void* buffer, int width, int height, int left, int top,
                                                         int right, int bottom, const std::string& layer_name);

 protected:
  std::vector<std::string> layer_names;
  std::unique_ptr<RidedIriDecoder> decoder;

 private:
  void setup_decoder();
};
