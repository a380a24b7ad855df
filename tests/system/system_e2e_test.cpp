// The detector as the camera application uses it: created through the C entry point, initialized
// with an installed model directory, fed camera buffers, read back through the result queries.
// Underneath, the real dynamic load of the host inference runtime runs scripted models that this
// program writes into temporary model directories.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <string>
#include <thread>
#include <vector>

#include "support/log_capture.h"
#include "system_support.h"

using sd_system::DetRow;
using sd_system::ModelDir;
using sd_system::Reports;

namespace {

constexpr int kTextInvalidScore = 833;  // the invalid-text output of the v7 and v8 classifiers

class System : public ::testing::Test {
 protected:
  void SetUp() override {
    Reports::get().take();
    detector = SceneDetector_initialize();
    ASSERT_NE(detector, nullptr);
  }
  void TearDown() override {
    SceneDetector_destroy(detector);
    Reports::get().take();
  }

  // Installs every module for version_id and initializes in mode; true when the single report
  // arrived and said (true, mode).
  void install(ModelDir& models, const std::string& version_id, iudl::Mode mode,
               const std::vector<std::pair<std::string, float>>& scene, const std::vector<DetRow>& rows = {}) {
    const iudl::Version v = sd_system::version_of(version_id, mode);
    for (const char* m : {"ovx_classifier", "ovx_detector", "ovx_verifier"}) models.info(m, version_id);
    models.classifier("ovx_classifier", sd_system::probs_for(v, mode == iudl::CH ? iudl::OVX : mode, scene));
    models.classifier("ovx_verifier", sd_system::probs_for(v, iudl::CH, {{"CH", 1.0f}}));
    models.detector(rows);
  }

  void start(ModelDir& models, iudl::Mode mode, bool expect_ok = true) {
    ASSERT_EQ(detector->initialize(&Reports::callback, models.root().c_str(), mode), 1);
    ASSERT_TRUE(Reports::get().wait_for(1));
    const auto calls = Reports::get().snapshot();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, expect_ok);
    EXPECT_EQ(calls[0].second, static_cast<int>(mode));
  }

  int run(const cv::Mat& bgr, iudl::ImageFormat format, int orientation) {
    std::vector<char> buffer = sd_system::camera_buffer(bgr, format);
    return detector->execute(buffer.data(), bgr.cols, bgr.rows, orientation, format);
  }

  iudl::SceneDetectorAbstract* detector = nullptr;
};

int supported_count(iudl::Version v) {
  switch (v) {
    case iudl::V2:
    case iudl::V3:
      return 22;
    case iudl::V4:
      return 36;
    case iudl::V5_VIDEO:
      return 14;
    default:
      return 37;
  }
}

// The camera frame a frame of the given orientation shows upright: W x H is the buffer's size.
cv::Mat upright(const cv::Mat& bgr, int orientation) {
  cv::Mat out;
  if (orientation == 90)
    cv::rotate(bgr, out, cv::ROTATE_90_CLOCKWISE);
  else if (orientation == 180)
    cv::rotate(bgr, out, cv::ROTATE_180);
  else if (orientation == 270)
    cv::rotate(bgr, out, cv::ROTATE_90_COUNTERCLOCKWISE);
  else
    out = bgr;
  return out;
}

// Where the detector's normalised box lands in the camera frame: corners in the upright, 4:3
// cropped image the detector saw, moved by the crop origin, then turned back by the orientation.
struct CameraBox {
  int x, y, width, height;
};
CameraBox expected_box(int cam_w, int cam_h, int orientation, const DetRow& r) {
  const bool turned = orientation == 90 || orientation == 270;
  const int up_w = turned ? cam_h : cam_w;
  const int up_h = turned ? cam_w : cam_h;
  int crop_x = 0, crop_y = 0, crop_w = up_w, crop_h = up_h;
  if (up_h <= up_w) {
    crop_w = static_cast<int>(static_cast<float>(up_h) * 1.3333334f);
    if (crop_w > up_w) crop_w = up_w;
    crop_x = (up_w - crop_w) / 2;
  } else {
    crop_h = static_cast<int>(static_cast<float>(up_w) * 1.3333334f);
    if (crop_h > up_h) crop_h = up_h;
    crop_y = (up_h - crop_h) / 3;
  }
  // The detector's region is the whole crop, right - left = width - 1.
  const float sx = static_cast<float>(crop_w - 1), sy = static_cast<float>(crop_h - 1);
  const int l = static_cast<int>(r.x1 * sx) + crop_x, t = static_cast<int>(r.y1 * sy) + crop_y;
  const int rt = static_cast<int>(r.x2 * sx) + crop_x, b = static_cast<int>(r.y2 * sy) + crop_y;
  int L = l, T = t, R = rt, B = b;
  if (orientation == 90) {
    L = t, T = cam_h - rt, R = b, B = cam_h - l;
  } else if (orientation == 180) {
    L = cam_w - rt, T = cam_h - b, R = cam_w - l, B = cam_h - t;
  } else if (orientation == 270) {
    L = cam_w - b, T = l, R = cam_w - t, B = rt;
  }
  return {L, T, R - L, B - T};
}

}  // namespace

// One version string in one mode, on a detector of its own: one report (true, mode); the queries
// answer for the version; frames of every layout and orientation are tagged with what the scripted
// networks say. Detectors of different modes run side by side (the reports carry the mode).
static void check_version_in_mode(const std::string& version_id, iudl::Mode mode) {
  SCOPED_TRACE(version_id + " mode " + std::to_string(mode));
  const iudl::Version v = sd_system::version_of(version_id, mode);
  ModelDir models;
  for (const char* m : {"ovx_classifier", "ovx_detector", "ovx_verifier"}) models.info(m, version_id);
  models.classifier("ovx_classifier", sd_system::probs_for(v, mode == iudl::CH ? iudl::OVX : mode, {{"Food", 1.0f}}));
  models.classifier("ovx_verifier", sd_system::probs_for(v, iudl::CH, {{"CH", 1.0f}}));
  models.detector({});

  iudl::SceneDetectorAbstract* detector = SceneDetector_initialize();
  ASSERT_NE(detector, nullptr);
  ASSERT_EQ(detector->initialize(&Reports::callback, models.root().c_str(), mode), 1);
  ASSERT_TRUE(Reports::get().wait_for_mode(mode, 1));
  EXPECT_EQ(Reports::get().of_mode(mode), std::vector<bool>{true});

  EXPECT_EQ(detector->getModelVersion(), v);
  int categories[iudl::SCENE_SUPPORTED_CATEGORIES_MAX];
  EXPECT_EQ(detector->getSupportedSceneCategory(categories), supported_count(v));
  EXPECT_EQ(detector->getIdleTime(), v == iudl::V2 || v == iudl::V3 ? 1000 : 0);
  EXPECT_EQ(detector->getAccThreshold(), 1);

  const cv::Mat bgr = sd_system::test_frame_bgr(320, 240);
  struct Frame {
    iudl::ImageFormat format;
    int orientation;
  };
  for (const Frame f : {Frame{iudl::NV21, 0}, Frame{iudl::NV12, 0}, Frame{iudl::RGBA, 0}, Frame{iudl::BGR, 0},
                        Frame{iudl::NV21, 90}, Frame{iudl::RGBA, 180}, Frame{iudl::BGR, 270}}) {
    SCOPED_TRACE("format " + std::to_string(f.format) + " orientation " + std::to_string(f.orientation));
    std::vector<char> buffer = sd_system::camera_buffer(bgr, f.format);
    ASSERT_EQ(detector->execute(buffer.data(), bgr.cols, bgr.rows, f.orientation, f.format), 1);
    iudl::SceneInfo top{};
    ASSERT_EQ(detector->getTopNSceneInfo(1, top), 1);
    if (mode == iudl::CH) {
      EXPECT_STREQ(top.display_string, "CH");
      EXPECT_EQ(top.scene_category, iudl::SCENE_NONE);
      EXPECT_EQ(top.score, 100);
    } else {
      EXPECT_STREQ(top.display_string, "Food");
      EXPECT_EQ(top.scene_category, iudl::SCENE_FOOD);
      // Scores are withheld in the standard and video modes.
      if (mode == iudl::OVX_FRAME) {
        EXPECT_GT(top.score, 0);
        EXPECT_LE(top.score, 100);
      } else {
        EXPECT_EQ(top.score, 0);
      }
    }
    EXPECT_EQ(top.width, 0);
    EXPECT_EQ(top.height, 0);
  }
  SceneDetector_destroy(detector);
  EXPECT_EQ(Reports::get().of_mode(mode).size(), 1u) << "a second completion report";
}

TEST_F(System, EveryVersionAndModeInitializesAndTags) {
  for (const char* version_id : {"v2", "v3", "v4", "v5", "v6", "v6mtk", "v7", "v8"}) {
    Reports::get().take();
    std::vector<std::thread> modes;
    for (iudl::Mode mode : {iudl::OVX, iudl::CH, iudl::OVX_VIDEO, iudl::OVX_FRAME}) {
      modes.emplace_back(check_version_in_mode, std::string(version_id), mode);
    }
    for (std::thread& t : modes) t.join();
    if (HasFailure()) return;
  }
}

// The scripted classifier's scores decide the category the application reads.
TEST_F(System, ScriptedScoresMakeKnownCategoriesWin) {
  struct Case {
    const char* version_id;
    iudl::Mode mode;
    std::vector<std::pair<std::string, float>> scene;
    bool text_invalid_score;
    iudl::SceneCategory top_category;  // as getTopNSceneInfo reports it
    iudl::SceneCategory stored_category;
    const char* display;
  };
  const std::vector<Case> cases = {
      {"v5", iudl::OVX_FRAME, {{"Food", 1.0f}}, false, iudl::SCENE_FOOD, iudl::SCENE_FOOD, "Food"},
      {"v4", iudl::OVX_FRAME, {{"Text", 1.0f}}, false, iudl::SCENE_TEXT, iudl::SCENE_TEXT, "Text"},
      {"v5", iudl::OVX, {{"Sky_Blue", 1.0f}}, false, iudl::SCENE_SKY_BLUE, iudl::SCENE_SKY_BLUE, "Sky_Blue"},
      {"v6", iudl::OVX_FRAME, {{"Nightview", 1.0f}}, false, iudl::SCENE_NIGHTVIEW, iudl::SCENE_NIGHTVIEW, "Nightview"},
      {"v7", iudl::OVX_FRAME, {{"Waterfall", 1.0f}}, false, iudl::SCENE_WATERFALL, iudl::SCENE_WATERFALL, "Waterfall"},
      // Invalid text: the raw invalid-text output beside a confident scene makes the scene-only
      // pass answer TextInvalid, which the application reads as Text while the record keeps 41.
      {"v7", iudl::OVX, {{"Sky_Blue", 1.0f}}, true, iudl::SCENE_TEXT, iudl::SCENE_INVALID_TEXT, "TextInvalid"},
      {"v8", iudl::OVX, {{"Sky_Blue", 1.0f}}, true, iudl::SCENE_TEXT, iudl::SCENE_INVALID_TEXT, "TextInvalid"},
  };
  const cv::Mat bgr = sd_system::test_frame_bgr(320, 240);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version_id) + " " + c.display);
    SceneDetector_destroy(detector);
    Reports::get().take();
    detector = SceneDetector_initialize();
    ModelDir models;
    install(models, c.version_id, c.mode, c.scene);
    if (c.text_invalid_score) {
      std::vector<float> probs = sd_system::probs_for(sd_system::version_of(c.version_id, c.mode), c.mode, c.scene);
      probs[kTextInvalidScore] = 0.9f;
      models.classifier("ovx_classifier", probs);
    }
    start(models, c.mode);
    if (HasFatalFailure()) return;
    ASSERT_EQ(run(bgr, iudl::NV21, 0), 1);
    iudl::SceneInfo top{};
    ASSERT_EQ(detector->getTopNSceneInfo(1, top), 1);
    EXPECT_EQ(top.scene_category, c.top_category);
    EXPECT_STREQ(top.display_string, c.display);
    const auto stored = sd_system::frame_tags(detector);
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored[0].scene_category, c.stored_category);
    if (c.text_invalid_score) {
      EXPECT_EQ(stored.size(), 1u);
    }
  }
}

// The region branch: detector rows decide Person, People and Text, whatever the scene scores say.
TEST_F(System, DetectorRowsDrivePersonPeopleAndText) {
  const DetRow person{2, 0.9f, 0.3f, 0.1f, 0.7f, 0.95f};
  const DetRow head{3, 0.9f, 0.42f, 0.12f, 0.58f, 0.35f};
  const DetRow left_person{2, 0.9f, 0.05f, 0.2f, 0.4f, 0.95f};
  const DetRow left_head{3, 0.9f, 0.15f, 0.22f, 0.3f, 0.4f};
  const DetRow right_person{2, 0.9f, 0.55f, 0.2f, 0.9f, 0.95f};
  const DetRow right_head{3, 0.9f, 0.65f, 0.22f, 0.8f, 0.4f};
  const DetRow middle_person{2, 0.9f, 0.35f, 0.2f, 0.65f, 0.95f};
  const DetRow middle_head{3, 0.9f, 0.45f, 0.22f, 0.55f, 0.4f};
  const DetRow text{4, 0.8f, 0.05f, 0.05f, 0.95f, 0.9f};
  const DetRow person_in_text{2, 0.9f, 0.4f, 0.3f, 0.6f, 0.8f};

  struct Case {
    const char* name;
    const char* version_id;
    iudl::Mode mode;
    std::vector<DetRow> rows;
    iudl::SceneCategory category;
    const char* display;
    bool has_box;
    const char* scene = "Food";
  };
  const std::vector<Case> cases = {
      {"person with head", "v5", iudl::OVX_FRAME, {person, head}, iudl::SCENE_PERSON, "Person", true},
      // The Person result is checked against the whole frame: a scene that is "Others_CH" wins.
      {"person re-checked as Others_CH",
       "v5",
       iudl::OVX,
       {person, head},
       iudl::SCENE_NONE,
       "Others_CH",
       false,
       "Others_CH"},
      {"person re-checked as Others_CH v7",
       "v7",
       iudl::OVX,
       {person, head},
       iudl::SCENE_NONE,
       "Others_CH",
       false,
       "Others_CH"},
      {"two verified persons",
       "v5",
       iudl::OVX,
       {left_person, left_head, right_person, right_head},
       iudl::SCENE_PEOPLE,
       "People",
       false},
      // Two persons score People 0.2, below the v6 taxonomy's People threshold of 0.3: the scene
      // answers; three reach it.
      {"two verified persons v6",
       "v6",
       iudl::OVX,
       {left_person, left_head, right_person, right_head},
       iudl::SCENE_FOOD,
       "Food",
       false},
      {"three verified persons v6",
       "v6",
       iudl::OVX,
       {left_person, left_head, middle_person, middle_head, right_person, right_head},
       iudl::SCENE_PEOPLE,
       "People",
       false},
      {"large text holding a person", "v6", iudl::OVX, {text, person_in_text}, iudl::SCENE_TEXT, "Text", true},
      {"large text holding a person v7", "v7", iudl::OVX, {text, person_in_text}, iudl::SCENE_TEXT, "Text", true},
      // The frame taggers report a large person box at once.
      {"frame tagger person", "v7", iudl::OVX_FRAME, {person}, iudl::SCENE_PERSON, "Person", false},
  };
  const cv::Mat bgr = sd_system::test_frame_bgr(320, 240);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneDetector_destroy(detector);
    Reports::get().take();
    detector = SceneDetector_initialize();
    ModelDir models;
    install(models, c.version_id, c.mode, {{c.scene, 1.0f}}, c.rows);
    start(models, c.mode);
    if (HasFatalFailure()) return;
    sd_test::LogCapture log;
    ASSERT_EQ(run(bgr, iudl::BGR, 0), 1);
    if (std::string(c.scene) == "Others_CH") {
      // The region branch said Person; the whole-frame check replaced it.
      EXPECT_TRUE(log.has("RX Debug: Others_CH verification started"));
      EXPECT_TRUE(log.has("RX Debug: Found Others_CH at pos:0, while verifying for People"));
    }
    iudl::SceneInfo top{};
    ASSERT_EQ(detector->getTopNSceneInfo(1, top), 1);
    EXPECT_EQ(top.scene_category, c.category);
    EXPECT_STREQ(top.display_string, c.display);
    EXPECT_EQ(top.width != 0 && top.height != 0, c.has_box);
  }
}

// Boxes come back in the camera frame's coordinates for every orientation, through the 4:3 crop.
TEST_F(System, BoxesMapBackIntoCameraCoordinates) {
  const DetRow text{4, 0.8f, 0.1f, 0.05f, 0.9f, 0.85f};
  const DetRow person_in_text{2, 0.9f, 0.4f, 0.3f, 0.6f, 0.7f};
  ModelDir models;
  install(models, "v6", iudl::OVX, {{"Food", 1.0f}}, {text, person_in_text});
  start(models, iudl::OVX);
  if (HasFatalFailure()) return;
  // 800 x 480 is wider than 4:3: the crop cuts the sides upright, the top and bottom when turned.
  const cv::Mat bgr = sd_system::test_frame_bgr(800, 480);
  for (int orientation : {0, 90, 180, 270}) {
    SCOPED_TRACE(orientation);
    ASSERT_EQ(run(bgr, iudl::NV21, orientation), 1);
    iudl::SceneInfo top{};
    ASSERT_EQ(detector->getTopNSceneInfo(1, top), 1);
    ASSERT_STREQ(top.display_string, "Text");
    const CameraBox want = expected_box(800, 480, orientation, text);
    EXPECT_EQ(top.x, want.x);
    EXPECT_EQ(top.y, want.y);
    EXPECT_EQ(top.width, want.width);
    EXPECT_EQ(top.height, want.height);
  }
}

// What the classifier and the detector received: the upright, 4:3-cropped frame resized to their
// inputs, as float B, G, R, byte for byte.
TEST_F(System, NetworksSeeTheCroppedResizedFrame) {
  ModelDir models;
  install(models, "v2", iudl::OVX, {{"Food", 1.0f}});
  start(models, iudl::OVX);
  if (HasFatalFailure()) return;
  const cv::Mat bgr = sd_system::test_frame_bgr(800, 480);
  struct Frame {
    iudl::ImageFormat format;
    int orientation;
  };
  for (const Frame f : {Frame{iudl::BGR, 0}, Frame{iudl::BGR, 90}, Frame{iudl::RGBA, 270}, Frame{iudl::BGR, 180}}) {
    SCOPED_TRACE("format " + std::to_string(f.format) + " orientation " + std::to_string(f.orientation));
    ASSERT_EQ(run(bgr, f.format, f.orientation), 1);
    const cv::Mat up = upright(bgr, f.orientation);
    cv::Rect crop(0, 0, up.cols, up.rows);
    if (up.rows <= up.cols) {
      crop.width = static_cast<int>(static_cast<float>(up.rows) * 1.3333334f);
      crop.x = (up.cols - crop.width) / 2;
    } else {
      crop.height = static_cast<int>(static_cast<float>(up.cols) * 1.3333334f);
      crop.y = (up.rows - crop.height) / 3;
    }
    const cv::Mat cropped = up(crop).clone();
    for (const auto& net : {std::make_pair(std::string("ovx_classifier"), ModelDir::kClassifierSide),
                            std::make_pair(std::string("ovx_detector"), ModelDir::kDetectorSide)}) {
      SCOPED_TRACE(net.first);
      cv::Mat resized, expected;
      cv::resize(cropped, resized, cv::Size(net.second, net.second), 0, 0, cv::INTER_LINEAR);
      resized.convertTo(expected, CV_32FC3);
      const std::vector<float> seen = sd_system::read_floats(models.file(net.first + "/seen_input.f32"));
      ASSERT_EQ(seen.size(), expected.total() * 3);
      EXPECT_EQ(std::memcmp(seen.data(), expected.ptr<float>(), seen.size() * sizeof(float)), 0);
    }
  }
}

// Failures of the runtime reach the application only as the callback's false, refused frames and
// empty results.
TEST_F(System, OpenFailuresReportFalseOnce) {
  struct Case {
    const char* name;
    iudl::Mode mode;
    const char* module;
    const char* faults;
  };
  const std::vector<Case> cases = {
      {"classifier open fails", iudl::OVX, "ovx_classifier", R"({"open":"fail"})"},
      {"classifier open throws", iudl::OVX_FRAME, "ovx_classifier", R"({"open":"throw"})"},
      {"detector open throws", iudl::OVX, "ovx_detector", R"({"open":"throw"})"},
      {"detector open fails in video mode", iudl::OVX_VIDEO, "ovx_detector", R"({"open":"fail"})"},
      {"verifier open throws", iudl::CH, "ovx_verifier", R"({"open":"throw"})"},
  };
  const cv::Mat bgr = sd_system::test_frame_bgr(320, 240);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneDetector_destroy(detector);
    Reports::get().take();
    detector = SceneDetector_initialize();
    ModelDir models;
    install(models, "v5", c.mode, {{"Food", 1.0f}});
    if (std::string(c.module) == "ovx_detector") {
      models.detector({}, c.faults);
    } else {
      models.classifier(
          c.module, sd_system::probs_for(iudl::V5, c.mode == iudl::CH ? iudl::CH : c.mode, {{"Food", 1.0f}}), c.faults);
    }
    sd_test::LogCapture log;
    start(models, c.mode, false);
    if (HasFatalFailure()) return;
    std::vector<char> buffer = sd_system::camera_buffer(bgr, iudl::NV21);
    EXPECT_EQ(detector->execute(buffer.data(), bgr.cols, bgr.rows, 0, iudl::NV21), 0);
    iudl::SceneInfo info{};
    EXPECT_EQ(detector->getTopNSceneInfo(1, info), 0);
    EXPECT_TRUE(sd_system::frame_tags(detector).empty());
    if (std::string(c.faults).find("throw") != std::string::npos) {
      EXPECT_TRUE(log.contains("Exception thrown in open for module " + std::string(c.module)));
    }
    EXPECT_EQ(Reports::get().snapshot().size(), 1u);
  }
}

TEST_F(System, ExecuteFaultsGiveResultsWithoutCrashing) {
  const cv::Mat bgr = sd_system::test_frame_bgr(320, 240);
  // The classifier's execute fails on the first frame only; the next frame is tagged again.
  {
    ModelDir models;
    install(models, "v5", iudl::OVX_FRAME, {{"Food", 1.0f}});
    models.classifier("ovx_classifier", sd_system::probs_for(iudl::V5, iudl::OVX_FRAME, {{"Food", 1.0f}}),
                      R"({"execute":[0,1,2,3,4,5]})");
    start(models, iudl::OVX_FRAME);
    if (HasFatalFailure()) return;
    ASSERT_EQ(run(bgr, iudl::NV21, 0), 1);
    iudl::SceneInfo top{};
    ASSERT_EQ(detector->getTopNSceneInfo(1, top), 1);
    // Nothing could be classified: the single "Invalid" record without a box.
    EXPECT_STREQ(top.display_string, "Invalid");
    EXPECT_EQ(top.scene_category, iudl::SCENE_NONE);
    EXPECT_EQ(top.score, 0);
    // Once the failing executes are used up, the frame is Food again.
    for (int i = 0; i < 10 && std::string(top.display_string) != "Food"; ++i) {
      ASSERT_EQ(run(bgr, iudl::NV21, 0), 1);
      ASSERT_EQ(detector->getTopNSceneInfo(1, top), 1);
    }
    EXPECT_STREQ(top.display_string, "Food");
  }
  // A classifier whose output layer never arrives.
  SceneDetector_destroy(detector);
  Reports::get().take();
  detector = SceneDetector_initialize();
  {
    ModelDir models;
    install(models, "v7", iudl::OVX, {{"Food", 1.0f}});
    models.write("ovx_classifier/ovx_classifier.json",
                 R"({"input":{"width":32,"height":32},"faults":{"missing_layers":["prob"]}})");
    start(models, iudl::OVX);
    if (HasFatalFailure()) return;
    sd_test::LogCapture log;
    ASSERT_EQ(run(bgr, iudl::RGBA, 90), 1);
    iudl::SceneInfo top{};
    ASSERT_EQ(detector->getTopNSceneInfo(1, top), 1);
    EXPECT_STREQ(top.display_string, "Invalid");
    EXPECT_TRUE(log.contains("Exception in getLayerOutput : Kelvra: TRAX returned NULL for layerName prob"));
  }
  // A detector that fails every execute: no regions, the scene branch answers.
  SceneDetector_destroy(detector);
  Reports::get().take();
  detector = SceneDetector_initialize();
  {
    ModelDir models;
    install(models, "v6", iudl::OVX, {{"Food", 1.0f}});
    models.detector({{2, 0.9f, 0.3f, 0.1f, 0.7f, 0.95f}}, R"({"execute":"fail"})");
    start(models, iudl::OVX);
    if (HasFatalFailure()) return;
    ASSERT_EQ(run(bgr, iudl::BGR, 180), 1);
    iudl::SceneInfo top{};
    ASSERT_EQ(detector->getTopNSceneInfo(1, top), 1);
    EXPECT_STREQ(top.display_string, "Food");
  }
}

// Lines of a module's runtime runs and of its answers given again from earlier in the frame.
int lines_for(const sd_test::LogCapture& log, const std::string& start, const std::string& module) {
  int n = 0;
  for (const std::string& t : log.texts()) {
    n += t.rfind(start, 0) == 0 && t.find("module " + module) != std::string::npos ? 1 : 0;
  }
  return n;
}

// The whole frame is classified once per frame, in versions 8 and 10 as well (the scene-only pass
// and the full pass share it). A region that covers the whole frame gives the classifier that same
// input again, and that second run is answered from the first without the runtime. The classifier
// answers a different scene at each of its executes, so the tags also show how often it ran: every
// frame runs it anew, however alike the frames.
TEST_F(System, EachNetworkRunsOncePerDistinctInputInAFrame) {
  const cv::Mat bgr = sd_system::test_frame_bgr(320, 240);
  const char* scenes[] = {"Food", "Sky_Blue", "Waterfall", "Nightview", "Food", "Sky_Blue", "Waterfall"};
  const DetRow whole_person{2, 0.9f, 0.0f, 0.0f, 1.0f, 1.0f};
  const DetRow head{3, 0.9f, 0.42f, 0.12f, 0.58f, 0.35f};
  struct Case {
    const char* version_id;
    std::vector<DetRow> rows;
    int runs;    // classifier executes per frame
    int reused;  // classifier answers given again
  } cases[] = {
      // Tagger version 8: the frame and its mirror image; the region is the frame again.
      {"v7", {}, 2, 0},
      {"v7", {whole_person, head}, 2, 1},
      // Tagger version 10 likewise.
      {"v8", {}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version_id) + " with " + std::to_string(c.rows.size()) + " detector rows");
    SceneDetector_destroy(detector);
    Reports::get().take();
    detector = SceneDetector_initialize();
    ModelDir models;
    install(models, c.version_id, iudl::OVX, {{"Food", 1.0f}}, c.rows);
    const iudl::Version v = sd_system::version_of(c.version_id, iudl::OVX);
    std::string sequence;
    for (int k = 0; k < 7; ++k) {
      models.write("ovx_classifier/prob" + std::to_string(k) + ".f32",
                   sd_system::float_bytes(sd_system::probs_for(v, iudl::OVX, {{scenes[k], 1.0f}})));
      sequence += std::string(k == 0 ? "" : ",") + R"({"file":"prob)" + std::to_string(k) + R"(.f32"})";
    }
    const std::size_t classes = sd_system::probs_for(v, iudl::OVX, {}).size();
    models.write("ovx_classifier/ovx_classifier.json",
                 R"({"input":{"width":64,"height":64},"layers":{"prob":{"shape":[1,)" + std::to_string(classes) +
                     R"(,1,1],"sequence":[)" + sequence + "]}}}");
    start(models, iudl::OVX);
    if (HasFatalFailure()) return;
    for (int frame = 0; frame < 3; ++frame) {
      sd_test::LogCapture log;
      ASSERT_EQ(run(bgr, iudl::NV21, 90), 1);
      EXPECT_EQ(lines_for(log, "QK Debug: engine-compute: Execute time taken: ", "ovx_classifier"), c.runs);
      EXPECT_EQ(lines_for(log, "QK Debug: engine-compute: Execute skipped for module ovx_classifier", "ovx_classifier"),
                c.reused);
      // The detector has one input per frame and runs for it.
      EXPECT_EQ(lines_for(log, "QK Debug: engine-compute: Execute time taken: ", "ovx_detector"), 1);
      if (c.rows.empty()) {
        // The scene of the frame's first classifier execute wins.
        iudl::SceneInfo top{};
        ASSERT_EQ(detector->getTopNSceneInfo(1, top), 1);
        EXPECT_STREQ(top.display_string, scenes[frame * c.runs]) << "frame " << frame;
      }
    }
  }
}

// A failed run is not an answer: the next pass on the same input in that frame runs again. The
// scene-only pass classifies the frame (execute 0, failing) and its mirror image (execute 1); the
// full pass finds no classification kept, runs the frame again and reuses the mirror image's.
TEST_F(System, AFailedRunIsRunAgainInTheSameFrame) {
  const cv::Mat bgr = sd_system::test_frame_bgr(320, 240);
  ModelDir models;
  install(models, "v7", iudl::OVX, {{"Food", 1.0f}});

  models.classifier("ovx_classifier", sd_system::probs_for(iudl::V7, iudl::OVX, {{"Food", 1.0f}}),
                    R"({"execute":[0]})");
  start(models, iudl::OVX);
  if (HasFatalFailure()) return;
  sd_test::LogCapture log;
  ASSERT_EQ(run(bgr, iudl::NV21, 0), 1);
  iudl::SceneInfo top{};
  ASSERT_EQ(detector->getTopNSceneInfo(1, top), 1);
  EXPECT_STREQ(top.display_string, "Food");
  EXPECT_EQ(lines_for(log, "QK Debug: engine-compute: Execute time taken: ", "ovx_classifier"), 3);
  EXPECT_EQ(lines_for(log, "QK Debug: engine-compute: Execute skipped", "ovx_classifier"), 1);
}

// A slow open finishes before the watchdog's budget: the report waits for it and says true.
TEST_F(System, SlowOpenWithinBudgetReportsTrue) {
  ModelDir models;
  install(models, "v8", iudl::OVX, {{"Food", 1.0f}});
  models.classifier("ovx_classifier", sd_system::probs_for(iudl::V8, iudl::OVX, {{"Food", 1.0f}}),
                    R"({"open_delay_ms":300})");
  ASSERT_EQ(detector->initialize(&Reports::callback, models.root().c_str(), iudl::OVX), 1);
  // Still loading: frames and a second initialization are refused, and nothing is reported.
  const cv::Mat bgr = sd_system::test_frame_bgr(320, 240);
  EXPECT_EQ(run(bgr, iudl::NV21, 0), 0);
  EXPECT_EQ(detector->initialize(&Reports::callback, models.root().c_str(), iudl::OVX), 0);
  EXPECT_TRUE(Reports::get().snapshot().empty());
  ASSERT_TRUE(Reports::get().wait_for(1));
  EXPECT_EQ(Reports::get().snapshot(), (std::vector<std::pair<bool, int>>{{true, iudl::OVX}}));
  EXPECT_EQ(run(bgr, iudl::NV21, 0), 1);
}

// A call refused because the same models are already running leaves the detector as it was: the
// version stays that of the loaded networks and frames keep the rules of the running mode.
TEST_F(System, RefusedInitializeChangesNothing) {
  ModelDir models;
  install(models, "v5", iudl::OVX, {{"Food", 1.0f}});
  start(models, iudl::OVX);
  const cv::Mat bgr = sd_system::test_frame_bgr(320, 240);
  for (const iudl::Mode other : {iudl::OVX_VIDEO, iudl::CH, iudl::OVX_FRAME}) {
    SCOPED_TRACE("refused mode " + std::to_string(other));
    EXPECT_EQ(detector->initialize(&Reports::callback, models.root().c_str(), other), 0);
    EXPECT_EQ(detector->getModelVersion(), iudl::V5);
    ASSERT_EQ(run(bgr, iudl::NV21, 0), 1);
    iudl::SceneInfo top{};
    ASSERT_EQ(detector->getTopNSceneInfo(1, top), 1);
    EXPECT_STREQ(top.display_string, "Food");
    EXPECT_EQ(top.score, 0) << "scores are withheld in the running standard mode";
  }
  EXPECT_EQ(Reports::get().snapshot().size(), 1u);
}

// A call refused because an initialization is in progress leaves that initialization as it was:
// its version is reported before and after the report, and the refused models are never loaded.
TEST_F(System, InitializeRefusedWhileInProgressChangesNothing) {
  ModelDir slow;
  for (const char* m : {"ovx_classifier", "ovx_detector", "ovx_verifier"}) slow.info(m, "v5");
  slow.classifier("ovx_verifier", sd_system::probs_for(iudl::V5, iudl::CH, {{"CH", 1.0f}}), R"({"open_delay_ms":300})");
  ModelDir other;
  install(other, "v7", iudl::OVX, {{"Food", 1.0f}});
  ASSERT_EQ(detector->initialize(&Reports::callback, slow.root().c_str(), iudl::CH), 1);
  EXPECT_EQ(detector->initialize(&Reports::callback, other.root().c_str(), iudl::OVX), 0);
  EXPECT_EQ(detector->getModelVersion(), iudl::V5);
  ASSERT_TRUE(Reports::get().wait_for(1));
  EXPECT_EQ(Reports::get().snapshot(), (std::vector<std::pair<bool, int>>{{true, static_cast<int>(iudl::CH)}}));
  EXPECT_EQ(detector->getModelVersion(), iudl::V5);
  ASSERT_EQ(run(sd_system::test_frame_bgr(320, 240), iudl::NV21, 0), 1);
  iudl::SceneInfo top{};
  ASSERT_EQ(detector->getTopNSceneInfo(1, top), 1);
  EXPECT_STREQ(top.display_string, "CH");
  EXPECT_EQ(top.score, 100) << "the verifier mode's rules";
}

// A network must ask for an input of 1 to 4096 pixels a side: one so large that every frame would
// allocate gigabytes fails its open, with a line saying why.
TEST_F(System, NetworkInputSizeOutsideTheBoundFailsTheOpen) {
  struct Row {
    int width, height;
    bool opens;
  };
  // (The runtime itself refuses a model that declares a side of 0 or less.)
  const Row rows[] = {{46341, 46341, false}, {4097, 64, false}, {64, 5000, false}, {4096, 16, true}, {1, 1, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
    SceneDetector_destroy(detector);
    Reports::get().take();
    detector = SceneDetector_initialize();
    ModelDir models;
    install(models, "v5", iudl::OVX, {{"Food", 1.0f}});
    models.classifier("ovx_classifier", sd_system::probs_for(iudl::V5, iudl::OVX, {{"Food", 1.0f}}), "", row.width,
                      row.height);
    sd_test::LogCapture log;
    start(models, iudl::OVX, row.opens);
    if (HasFatalFailure()) return;
    EXPECT_EQ(log.has("QK Debug: NNet input size " + std::to_string(row.width) + " x " + std::to_string(row.height) +
                      " of module ovx_classifier is not within 1 to 4096 a side: "
                      "open failed"),
              !row.opens);
  }
}
