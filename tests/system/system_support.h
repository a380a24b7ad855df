#pragma once

// What the system tests share: model directories of scripted models for the host inference
// runtime, the application's completion callback, and camera frames in each buffer layout.
//
// The classifier scripts are sized and filled from the embedded taxonomy documents (a test-side
// copy of the taxonomy, linked statically), so a test names the display tag it wants to win and the
// script puts the probability on one of its baseline classes.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "iudl/SceneDetector.h"
#include "iudl/SceneDetectorAbstract.h"
#include "iudl/SceneInfo.h"
#include "iudl/SceneTypes.h"
#include "support/file_bytes.h"
#include "support/init_reports.h"
#include "support/temp_dir.h"
#include "taxonomy/data/data_factory.h"
#include "taxonomy/data_handler.h"

namespace sd_system {

using sd_test::float_bytes;
using sd_test::read_file;
using sd_test::read_floats;

// The tagger version a model version string selects in a mode.
inline iudl::Version version_of(const std::string& version_id, iudl::Mode mode) {
  if (version_id == "v2") return iudl::V2;
  if (version_id == "v3") return iudl::V3;
  if (version_id == "v4") return iudl::V4;
  if (version_id == "v5") return mode == iudl::OVX_VIDEO ? iudl::V5_VIDEO : iudl::V5;
  if (version_id == "v6" || version_id == "v6mtk") return iudl::V6;
  if (version_id == "v7") return iudl::V7;
  return iudl::V8;
}

using sd_test::Reports;

// One detection-output row: class id (1 object, 2 person, 3 head, 4 text, 5 text_invalid), score and
// the corners normalised to the detector's input region.
struct DetRow {
  int class_id;
  float score;
  float x1, y1, x2, y2;
};

// A model directory as installed on the device: one directory per module, each with its info file
// and a scripted model.
class ModelDir {
 public:
  static constexpr int kClassifierSide = 64;
  static constexpr int kDetectorSide = 48;

  const std::string& path() const { return dir_.path(); }
  std::string root() const { return dir_.path() + "/"; }
  std::string file(const std::string& rel) const { return dir_.path() + "/" + rel; }

  void info(const std::string& module, const std::string& version_id, const std::string& extra = "") {
    dir_.write(module + "/" + module + "_cnn.info", R"({"version_id":")" + version_id +
                                                        R"(","model_type":"cpu","precision":"float16",)"
                                                        R"("latency":"0")" +
                                                        extra + "}");
  }

  // A classifier (or verifier) whose every execute answers probs; faults is a "faults" object.
  void classifier(const std::string& module, const std::vector<float>& probs, const std::string& faults = "",
                  int width = kClassifierSide, int height = kClassifierSide) {
    dir_.write(module + "/prob.f32", float_bytes(probs));
    dir_.write(module + "/" + module + ".json",
               R"({"input":{"width":)" + std::to_string(width) + R"(,"height":)" + std::to_string(height) +
                   R"(},"layers":{"prob":{"shape":[1,)" + std::to_string(probs.size()) +
                   R"(,1,1],"values":{"file":"prob.f32"}}},"save_input":"seen_input.f32")" +
                   (faults.empty() ? "" : ",\"faults\":" + faults) + "}");
  }

  // A detector delivering the given rows in every layout the versions read: "detection_out" rows,
  // and an anchor-free "output" too short to hold any box (the version that reads it finds nothing).
  void detector(const std::vector<DetRow>& rows, const std::string& faults = "") {
    std::vector<float> values;
    for (const DetRow& r : rows) {
      const float row[7] = {0.0f, static_cast<float>(r.class_id), r.score, r.x1, r.y1, r.x2, r.y2};
      values.insert(values.end(), row, row + 7);
    }
    if (rows.empty()) values = {0, -1, 0, 0, 0, 0, 0};  // the model's "nothing found" row
    dir_.write("ovx_detector/detection_out.f32", float_bytes(values));
    const std::size_t n = values.size() / 7;
    dir_.write("ovx_detector/ovx_detector.json",
               R"({"input":{"width":)" + std::to_string(kDetectorSide) + R"(,"height":)" +
                   std::to_string(kDetectorSide) + R"(},"layers":{)" + R"("detection_out":{"shape":[1,1,)" +
                   std::to_string(n) +
                   R"(,7],"values":{"file":"detection_out.f32"}},)"
                   R"("output":{"shape":[1,1,1,37],"values":{"fill":0}}},"save_input":"seen_input.f32")" +
                   (faults.empty() ? "" : ",\"faults\":" + faults) + "}");
  }

  void write(const std::string& rel, const std::string& contents) { dir_.write(rel, contents); }

 private:
  sd_test::TempDir dir_;
};

// The classifier's output over the baseline classes of a version's taxonomy that gives each named
// display tag the given share (on one of its baseline classes), the rest 0. The classifiers of the
// v7 and v8 taxonomies deliver logits that the engine turns into probabilities itself, so there a
// share p is written as the logit 30 p, which leaves the other classes' shares negligible.
inline std::vector<float> probs_for(iudl::Version version, iudl::Mode mode,
                                    const std::vector<std::pair<std::string, float>>& tags) {
  const DataHandler store(DataFactory::get_data(version, mode));
  const bool logits = mode != iudl::CH && (version == iudl::V7 || version == iudl::V8);
  std::vector<float> probs(static_cast<std::size_t>(store.getBaseCount()), 0.0f);
  for (const auto& t : tags) {
    const std::vector<int> ids = store.getBaseIdsFromDisplay(t.first);
    if (!ids.empty()) probs[static_cast<std::size_t>(ids.front())] = logits ? 30.0f * t.second : t.second;
  }
  return probs;
}

// A textured, well-lit BGR frame (never dark), different in every pixel row and column.
inline cv::Mat test_frame_bgr(int width, int height) {
  cv::Mat bgr(height, width, CV_8UC3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bgr.at<cv::Vec3b>(y, x) =
          cv::Vec3b(static_cast<uchar>(60 + (x * 3) % 150), static_cast<uchar>(70 + (y * 5) % 140),
                    static_cast<uchar>(80 + ((x + y) * 7) % 120));
    }
  }
  return bgr;
}

// The same picture as a camera buffer of the given layout.
inline std::vector<char> camera_buffer(const cv::Mat& bgr, iudl::ImageFormat format) {
  cv::Mat out;
  switch (format) {
    case iudl::RGBA:
      cv::cvtColor(bgr, out, cv::COLOR_BGR2RGBA);
      break;
    case iudl::NV21:
    case iudl::NV12: {
      cv::Mat i420;
      cv::cvtColor(bgr, i420, cv::COLOR_BGR2YUV_I420);
      const int w = bgr.cols, h = bgr.rows;
      out.create(h * 3 / 2, w, CV_8UC1);
      std::memcpy(out.data, i420.data, static_cast<std::size_t>(w) * h);
      const uchar* u = i420.data + w * h;
      const uchar* v = u + (w / 2) * (h / 2);
      uchar* uv = out.data + w * h;
      for (int i = 0; i < (w / 2) * (h / 2); ++i) {
        uv[2 * i] = format == iudl::NV21 ? v[i] : u[i];
        uv[2 * i + 1] = format == iudl::NV21 ? u[i] : v[i];
      }
      break;
    }
    default:
      out = bgr.clone();
  }
  return std::vector<char>(reinterpret_cast<const char*>(out.data),
                           reinterpret_cast<const char*>(out.data) + out.total() * out.elemSize());
}

inline std::vector<iudl::SceneInfo> frame_tags(iudl::SceneDetectorAbstract* detector) {
  iudl::SceneInfo infos[iudl::SCENE_SUPPORTED_CATEGORIES_MAX];
  int count = iudl::SCENE_SUPPORTED_CATEGORIES_MAX;
  if (detector->getFrameTagsSceneInfo(count, infos) != 1) return {};
  return std::vector<iudl::SceneInfo>(infos, infos + count);
}

}  // namespace sd_system
