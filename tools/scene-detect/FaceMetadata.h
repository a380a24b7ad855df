#pragma once

#include <string>
#include <vector>

#include "iudl/SceneDetectorAbstract.h"

namespace scene_detect {

// Camera metadata for a frame, read from a small JSON file:
//   {"active_array": [left, top, right, bottom],
//    "image_size": [width, height],
//    "crop_region": [left, top, right, bottom],
//    "crop_center": [x, y],
//    "faces": [{"box": [left, top, right, bottom], "score": 95,
//               "left_eye": [x, y], "right_eye": [x, y], "mouth": [x, y]}]}
// Every member is optional; a face's score is in percent, its eyes and mouth default to 0, 0.
// send() hands the records to the detector in the binary layouts of setSceneInfo.
class FaceMetadata {
 public:
  static bool load(const std::string& path, FaceMetadata& out, std::string& error);
  static bool parse(const std::string& text, FaceMetadata& out, std::string& error);

  void send(iudl::SceneDetectorAbstract& detector) const;

  // The raw records, in the order send() passes them: (kind, bytes, size argument).
  struct Record {
    iudl::MetaInfo kind;
    std::vector<char> bytes;
    int size;
  };
  const std::vector<Record>& records() const { return records_; }

 private:
  std::vector<Record> records_;
};

}  // namespace scene_detect
