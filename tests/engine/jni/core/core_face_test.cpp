#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <string>
#include <vector>

#include "core/SceneDetectorImpl.h"
#include "core_fakes.h"
#include "support/log_capture.h"

using core_test::tag;

namespace {

struct Box {
  int left, top, right, bottom;
};

// Faces on a 640 x 480 frame at orientation 0, given in image coordinates (no active array, so
// they are used as they are). Image area 307200: a face shot needs 3993 px and a low face, a
// person or people shot 307 px.
const Box kLargeLowFace{200, 300, 300, 400};  // 10000 px, 80 rows below it
const Box kSmallHighFace{300, 50, 340, 90};   // 1600 px: a person shot only
const Box kTinyFace{400, 200, 410, 210};      // 100 px: too small for anything

class FaceTags : public core_test::ReadyDetector {
 protected:
  void faces(const std::vector<Box>& boxes) {
    std::vector<char> data;
    for (const Box& b : boxes) {
      const auto rec = core_test::face_record(b.left, b.top, b.right, b.bottom, 95);
      data.insert(data.end(), rec.begin(), rec.end());
    }
    ASSERT_EQ(impl.setSceneInfo(data.data(), static_cast<int>(boxes.size()), iudl::FACES), 1);
  }

  // The face result for the current metadata, as the frame loop computes it.
  std::vector<Entity> face_result() {
    impl.get_face_info()->setImageSize(640, 480);
    impl.get_face_info()->setImageOrientation(0);
    cv::Mat image(480, 640, CV_8UC3, cv::Scalar(128, 128, 128));
    return impl.get_tags_from_face_info(image, impl.get_face_info());
  }

  int calls(WorkingMode mode) const {
    int n = 0;
    for (int m : tagger->modes_seen) n += m == mode;
    return n;
  }
};

}  // namespace

TEST_F(FaceTags, NoUsableFacesGiveNothing) {
  start(iudl::OVX, iudl::V5);
  EXPECT_TRUE(face_result().empty());
  // A faces record that does not parse (count 0 is refused before the parser).
  std::vector<char> junk(48, 0);
  impl.setSceneInfo(junk.data(), 1, iudl::FACES);
  impl.get_face_info()->faces_valid = false;
  EXPECT_TRUE(face_result().empty());
  EXPECT_TRUE(tagger->modes_seen.empty());
}

TEST_F(FaceTags, LargeLowFaceIsAFaceNotAPerson) {
  start(iudl::OVX, iudl::V2);
  faces({kLargeLowFace});
  const auto result = face_result();
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].scene_category, iudl::SCENE_FACE);
  EXPECT_EQ(result[0].display_string, "Face");
  EXPECT_EQ(result[0].box.left, kLargeLowFace.left);
  EXPECT_EQ(result[0].box.bottom, kLargeLowFace.bottom);
  // Version 2 does not re-check with the tagger.
  EXPECT_TRUE(tagger->modes_seen.empty());
}

TEST_F(FaceTags, SmallHighFaceIsAPerson) {
  start(iudl::OVX, iudl::V3);
  faces({kSmallHighFace});
  sd_test::LogCapture log;
  const auto result = face_result();
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].scene_category, iudl::SCENE_PERSON);
  EXPECT_TRUE(log.has("Face Debug: Face is bigger than person_check threshold !!!!!!!!!!"));
  EXPECT_TRUE(log.has("QK Debug: TQ Debug  entities.size=[1], faceentities.size=[1]"));
}

// The face-derived result is written in a file of its own; its lines are the detector's and name it.
TEST_F(FaceTags, LinesCarryTheDetectorsName) {
  start(iudl::OVX, iudl::V5);
  faces({kSmallHighFace});
  sd_test::LogCapture log;
  ASSERT_EQ(face_result().size(), 1u);
  int seen = 0;
  for (const auto& line : log.lines()) {
    const std::string text = sd_test::LogCapture::strip_prefix(line.message);
    if (text.rfind("Face Debug: Face is bigger than", 0) != 0 && text.rfind("QK Debug: TQ Debug", 0) != 0 &&
        text.rfind("QK Debug: verify one more", 0) != 0) {
      continue;
    }
    ++seen;
    EXPECT_EQ(line.message.rfind("SceneDetectorImpl: ", 0), 0u) << line.message;
  }
  // The person shot, the result's size and a re-check's line at least.
  EXPECT_GE(seen, 3);
}

TEST_F(FaceTags, SeveralFacesArePeopleUnlessOneIsTiny) {
  start(iudl::OVX, iudl::V5);
  faces({kLargeLowFace, kSmallHighFace});
  auto result = face_result();
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].scene_category, iudl::SCENE_PEOPLE);

  impl.get_face_info()->clear();
  tagger->modes_seen.clear();
  faces({kLargeLowFace, kTinyFace});
  result = face_result();
  EXPECT_TRUE(result.empty());
  EXPECT_TRUE(tagger->modes_seen.empty());
}

TEST_F(FaceTags, FrameLevelTextMakesFaceWithText) {
  start(iudl::OVX, iudl::V7);
  Entity text = tag("Text", 0.9f, Rectangle(10, 0, 600, 0));
  text.object_score = 0.66f;
  tagger->answers[ROI_AND_SCENE] = {text};
  faces({kLargeLowFace});
  sd_test::LogCapture log;
  const auto result = face_result();
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].scene_category, iudl::SCENE_FACEWITHTEXT);
  EXPECT_EQ(result[0].display_string, "FaceWithText");
  EXPECT_FLOAT_EQ(result[0].score, 0.66f);
  EXPECT_TRUE(log.has("QK Debug: Found Setting SCENE_FACEWITHTEXT in scene"));
  EXPECT_EQ(calls(SCENE_ONLY), 0);
}

TEST_F(FaceTags, TextOverFaceConfirmedBySceneKeepsTextBox) {
  start(iudl::OVX, iudl::V7);
  const Rectangle text_box(190, 290, 305, 405);  // covers the whole face
  tagger->answers[ROI_AND_SCENE] = {tag("Text", 0.9f, text_box)};
  tagger->answers[SCENE_ONLY] = {tag("Text", 0.7f), tag("Baby", 0.2f)};
  faces({kLargeLowFace});
  sd_test::LogCapture log;
  const auto result = face_result();
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].scene_category, iudl::SCENE_FACEWITHTEXT);
  EXPECT_EQ(result[0].box.left, text_box.left);
  EXPECT_EQ(result[0].box.bottom, text_box.bottom);
  EXPECT_TRUE(log.has("QK Debug: Found Setting SCENE_FACEWITHTEXT with roi reverified with scene"));
  // The scene re-check did not run.
  EXPECT_EQ(calls(SCENE_ONLY), 1);
  EXPECT_FALSE(log.has("QK Debug: verify one more for FD Case"));
}

TEST_F(FaceTags, TextOnFaceNeedsMoreThanFourFifthsOfTheFace) {
  start(iudl::OVX, iudl::V7);
  // 100 x 100 px with inclusive corners, so the share of it under a text box is exact.
  const Box face{200, 300, 299, 399};
  struct Row {
    int text_rows;
    bool on_face;
  };
  const Row rows[] = {{80, false}, {81, true}, {100, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text_rows);
    impl.get_face_info()->clear();
    const Rectangle text_box(face.left, face.top, face.right, face.top + row.text_rows - 1);
    tagger->answers[ROI_AND_SCENE] = {tag("Text", 0.9f, text_box)};
    tagger->answers[SCENE_ONLY] = {tag("Text", 0.7f)};
    faces({face});
    const auto result = face_result();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].scene_category, iudl::SCENE_FACEWITHTEXT);
    // On the face the text region's box is kept; otherwise the text is frame level, boxless.
    EXPECT_EQ(result[0].box.bottom, row.on_face ? text_box.bottom : 0);
    EXPECT_EQ(result[0].box.right, row.on_face ? text_box.right : 0);
  }
}

TEST_F(FaceTags, FrameLevelSceneTextThenSceneRecheck) {
  start(iudl::OVX, iudl::V8);
  tagger->answers[ROI_AND_SCENE] = {tag("Food", 0.9f, Rectangle(1, 1, 50, 50))};
  tagger->answers[SCENE_ONLY] = {tag("Text", 0.7f)};
  faces({kLargeLowFace});
  sd_test::LogCapture log;
  const auto result = face_result();
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].scene_category, iudl::SCENE_FACEWITHTEXT);
  EXPECT_EQ(result[0].box.left, 0);
  EXPECT_EQ(result[0].box.bottom, 0);
  EXPECT_TRUE(log.has("QK Debug: Found Setting SCENE_FACEWITHTEXT at frame level"));
  EXPECT_TRUE(log.has("QK Debug: verify one more for FD Case Text"));
  EXPECT_EQ(calls(SCENE_ONLY), 2);
}

TEST_F(FaceTags, SceneRecheckTable) {
  struct Row {
    const char* scene;
    std::vector<Box> faces;
    iudl::SceneCategory expected;
  };
  const Row rows[] = {
      {"Baby", {kLargeLowFace}, iudl::SCENE_BABY},
      {"Baby", {kLargeLowFace, kSmallHighFace}, iudl::SCENE_BABY},
      {"My_Others_CH", {kLargeLowFace}, iudl::SCENE_NONE},
      {"Dog", {kLargeLowFace}, iudl::SCENE_DOG},
      {"Cat", {kLargeLowFace}, iudl::SCENE_CAT},
      {"Animal", {kLargeLowFace}, iudl::SCENE_ANIMAL},
      {"Dog", {kLargeLowFace, kSmallHighFace, {100, 100, 140, 140}}, iudl::SCENE_PEOPLE},
      {"Food", {kLargeLowFace}, iudl::SCENE_FACE},
  };
  start(iudl::OVX, iudl::V5);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.scene) + " with " + std::to_string(row.faces.size()));
    impl.get_face_info()->clear();
    tagger->answers[SCENE_ONLY] = {tag(row.scene, 0.9f)};
    faces(row.faces);
    const auto result = face_result();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].scene_category, row.expected);
    if (row.expected != iudl::SCENE_FACE && row.expected != iudl::SCENE_PEOPLE) {
      EXPECT_EQ(result[0].display_string, row.scene);
      EXPECT_FLOAT_EQ(result[0].score, 0.009f);
      EXPECT_EQ(result[0].box.right, 0);
    }
  }
}

TEST_F(FaceTags, FaceResultsReplaceTaggerResultsInTheFrame) {
  start(iudl::OVX, iudl::V5);
  tagger->answers[ROI_AND_SCENE] = {tag("Dog", 0.9f, Rectangle(5, 5, 100, 100))};
  faces({kLargeLowFace});
  ASSERT_EQ(run(), 1);
  auto r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].scene_category, iudl::SCENE_FACE);
  EXPECT_STREQ(r[0].display_string, "Face");
  EXPECT_EQ(r[0].score, 0);
  EXPECT_EQ(r[0].x, kLargeLowFace.left);
  EXPECT_EQ(r[0].width, kLargeLowFace.right - kLargeLowFace.left);
  // The faces were for that frame only.
  ASSERT_EQ(run(), 1);
  EXPECT_EQ(texts(), std::vector<std::string>{"Dog"});
}

TEST_F(FaceTags, FaceWithTextSkipsFullTagger) {
  start(iudl::OVX, iudl::V7);
  tagger->answers[ROI_AND_SCENE] = {tag("Text", 0.9f, Rectangle(10, 0, 600, 0))};
  tagger->answers[SCENE_ONLY] = {tag("Food", 0.9f)};
  faces({kLargeLowFace});
  ASSERT_EQ(run(), 1);
  // One region call from the face re-check, one scene call of the text-invalid test, and no
  // full-tagger call after them.
  EXPECT_EQ(calls(ROI_AND_SCENE), 1);
  EXPECT_EQ(texts(), std::vector<std::string>{"FaceWithText"});
  EXPECT_EQ(records()[0].scene_category, iudl::SCENE_FACEWITHTEXT);
}

TEST_F(FaceTags, FailedTaggerInFaceFrameReportsNothing) {
  start(iudl::OVX, iudl::V5);
  tagger->throw_in_mode[ROI_AND_SCENE] = true;
  faces({kLargeLowFace});
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(records().empty());
}

TEST_F(FaceTags, NotUsedInFrameMode) {
  start(iudl::OVX_FRAME, iudl::V5);
  tagger->answers[ROI_AND_SCENE] = {tag("Dog", 0.9f)};
  faces({kLargeLowFace});
  ASSERT_EQ(run(), 1);
  EXPECT_EQ(texts(), std::vector<std::string>{"Dog"});
}

TEST_F(FaceTags, FaceResultsDoNotOutliveTheirInitialization) {
  start(iudl::OVX, iudl::V5);
  tagger->answers[ROI_AND_SCENE] = {tag("Dog", 0.9f)};
  faces({kLargeLowFace});
  ASSERT_EQ(run(), 1);
  ASSERT_EQ(texts(), std::vector<std::string>{"Face"});

  // Re-initialized into a mode that does not derive face results: the old one must not stay.
  sd_test::TempDir other;
  other.write("ovx_classifier/ovx_classifier_cnn.info", R"({"version_id":"v5"})");
  impl.get_config()->setModelFilePath(other.path() + "/");
  impl.get_config()->setMode(iudl::OVX_FRAME);
  ASSERT_EQ(impl.initialize(&core_test::CallbackLog::record), 1);
  ASSERT_TRUE(impl.is_initialized());
  ASSERT_EQ(run(), 1);
  EXPECT_EQ(texts(), std::vector<std::string>{"Dog"});
}

// Face-derived boxes from garbage metadata are clipped to the frame as handed in; a face with
// nothing left inside gives no face-derived record (the tagger's results stand); a well-formed
// face keeps its box.
TEST_F(FaceTags, FaceBoxesAreClippedToTheFrame) {
  struct Row {
    const char* what;
    Box face;
    bool face_record;
    int x, y, width, height;
  };
  const Row rows[] = {
      {"well formed", kLargeLowFace, true, 200, 300, 100, 100},
      {"over the left edge", {-100, 100, 400, 300}, true, 0, 100, 400, 200},
      {"wider than the frame", {-200, 200, 840, 260}, true, 0, 200, 640, 60},
      {"below the bottom", {250, 380, 350, 500}, true, 250, 380, 100, 100},
      {"inside out", {400, 300, 200, 100}, false, 0, 0, 0, 0},
  };
  start(iudl::OVX, iudl::V3);
  tagger->answers[ROI_AND_SCENE] = {tag("Dog", 0.9f)};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    faces({row.face});
    ASSERT_EQ(run(), 1);
    const auto r = records();
    ASSERT_EQ(r.size(), 1u);
    if (!row.face_record) {
      EXPECT_STREQ(r[0].display_string, "Dog");
      continue;
    }
    EXPECT_TRUE(r[0].scene_category == iudl::SCENE_FACE || r[0].scene_category == iudl::SCENE_PERSON)
        << r[0].display_string;
    EXPECT_EQ(r[0].x, row.x);
    EXPECT_EQ(r[0].y, row.y);
    EXPECT_EQ(r[0].width, row.width);
    EXPECT_EQ(r[0].height, row.height);
  }
}

namespace {

// A 1920 x 1080 camera frame: upright it is 1920 x 1080 at orientations 0 and 180, cropped to 4:3
// at x 240; and 1080 x 1920 at 90 and 270, cropped at y 160.
constexpr int kWideW = 1920;
constexpr int kWideH = 1080;

// The box in the upright crop that the detector maps back onto the given box of the camera frame.
Rectangle crop_box_for(const Rectangle& f, int orientation) {
  Rectangle up = f;
  if (orientation == 90) up = Rectangle(kWideH - f.bottom, f.left, kWideH - f.top, f.right);
  if (orientation == 180) up = Rectangle(kWideW - f.right, kWideH - f.bottom, kWideW - f.left, kWideH - f.top);
  if (orientation == 270) up = Rectangle(f.top, kWideW - f.right, f.bottom, kWideW - f.left);
  const bool turned = orientation == 90 || orientation == 270;
  const int cx = turned ? 0 : 240;
  const int cy = turned ? 160 : 0;
  return Rectangle(up.left - cx, up.top - cy, up.right - cx, up.bottom - cy);
}

}  // namespace

// Records made from faces are in the coordinates of the frame as the faces arrived, at every
// orientation and whatever the crop: a face at x = 480 of a 1920 x 1080 frame is reported there.
TEST_F(FaceTags, FaceRecordsStayInTheFrameCoordinates) {
  const Box large{480, 300, 680, 500};  // 40000 px: a face shot upright at 0 and 180
  const Box small{900, 400, 960, 460};  // 3600 px: a person shot only
  start(iudl::OVX, iudl::V3);
  tagger->answers[ROI_AND_SCENE] = {tag("Dog", 0.9f)};
  for (const Box& face : {large, small}) {
    for (const int orientation : {0, 90, 180, 270}) {
      SCOPED_TRACE(std::to_string(face.left) + " at " + std::to_string(orientation));
      faces({face});
      ASSERT_EQ(run(kWideW, kWideH, orientation), 1);
      const auto r = records();
      ASSERT_EQ(r.size(), 1u);
      EXPECT_TRUE(r[0].scene_category == iudl::SCENE_FACE || r[0].scene_category == iudl::SCENE_PERSON)
          << r[0].display_string;
      EXPECT_EQ(r[0].x, face.left);
      EXPECT_EQ(r[0].y, face.top);
      EXPECT_EQ(r[0].width, face.right - face.left);
      EXPECT_EQ(r[0].height, face.bottom - face.top);
    }
  }
}

// Text over a face is found by comparing both in the frame's coordinates; the FaceWithText record
// carries the text box mapped like any tagger box. A 4:3 frame at orientation 0 (no crop, no turn)
// is the case where nothing moves.
TEST_F(FaceTags, TextOverAFaceIsFoundInTheFrameCoordinates) {
  const Box face{480, 300, 680, 500};
  const Rectangle text_in_frame(470, 290, 690, 510);
  struct Row {
    int width, height, orientation;
  };
  const Row rows[] = {
      {kWideW, kWideH, 0}, {kWideW, kWideH, 90}, {kWideW, kWideH, 180}, {kWideW, kWideH, 270}, {640, 480, 0}};
  start(iudl::OVX, iudl::V7);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.width) + " at " + std::to_string(row.orientation));
    const Rectangle text = row.width == kWideW ? crop_box_for(text_in_frame, row.orientation) : text_in_frame;
    const Box f = row.width == kWideW ? face : Box{200, 150, 400, 350};
    const Rectangle t = row.width == kWideW ? text : Rectangle(190, 140, 410, 360);
    tagger->answers[ROI_AND_SCENE] = {tag("Text", 0.9f, t)};
    tagger->answers[SCENE_ONLY] = {tag("Text", 0.7f)};
    faces({f});
    ASSERT_EQ(run(row.width, row.height, row.orientation), 1);
    const auto r = records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].scene_category, iudl::SCENE_FACEWITHTEXT);
    const Rectangle want = row.width == kWideW ? text_in_frame : Rectangle(190, 140, 410, 360);
    EXPECT_EQ(r[0].x, want.left);
    EXPECT_EQ(r[0].y, want.top);
    EXPECT_EQ(r[0].width, want.right - want.left);
    EXPECT_EQ(r[0].height, want.bottom - want.top);
  }
}

// The salient-face check asks whether a tagger Person box overlaps a face: the box is in the upright
// crop, the faces are in the frame as handed in, so the box is compared in the frame's coordinates.
// Each box is 290 x 730 px, between the overlap check's 10% and the size check's 11% of the frame,
// so only the overlap decides.
TEST_F(FaceTags, PersonBoxMeetsTheFacesInTheFrameCoordinates) {
  const Box face{600, 400, 700, 500};
  struct Row {
    const char* what;
    int orientation;
    Rectangle in_frame;
    const char* expected;
  };
  const Row rows[] = {
      {"overlaps in the frame only", 0, Rectangle(400, 100, 690, 830), "Person"},
      {"overlaps in the crop only", 0, Rectangle(800, 100, 1090, 830), "Others"},
      {"overlaps in the frame only", 90, Rectangle(680, 300, 970, 1030), "Person"},
      {"overlaps in the crop only", 90, Rectangle(300, 300, 590, 1030), "Others"},
  };
  const auto overlaps = [&face](const Rectangle& b) {
    return face.left <= b.right && face.right >= b.left && face.bottom >= b.top && face.top <= b.bottom;
  };
  start(iudl::OVX_FRAME, iudl::V5);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.what) + " at " + std::to_string(row.orientation));
    const Rectangle in_crop = crop_box_for(row.in_frame, row.orientation);
    // The case is what its name says: the box meets the face in exactly one of the two coordinates.
    ASSERT_NE(overlaps(row.in_frame), overlaps(in_crop));
    faces({face});
    tagger->answers[ROI_AND_SCENE] = {tag("Person", 0.9f, in_crop)};
    ASSERT_EQ(run(kWideW, kWideH, row.orientation), 1);
    const auto r = records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_STREQ(r[0].display_string, row.expected);
    EXPECT_EQ(r[0].scene_category, overlaps(row.in_frame) ? iudl::SCENE_PERSON : iudl::SCENE_NONE);
  }
}

// The faces sent before a frame belong to that frame alone, however it ends: a later frame sent no
// faces reports what its tagger finds, never the faces of a frame that was refused or failed.
TEST_F(FaceTags, FacesAreForgottenHoweverTheirFrameEnds) {
  enum class End { kNullBuffer, kZeroWidth, kOddNv21, kTaggerThrows, kDark, kTagged };
  struct Row {
    const char* what;
    End end;
    int result;
  };
  const Row rows[] = {
      {"null buffer", End::kNullBuffer, 0}, {"zero width", End::kZeroWidth, 0},
      {"odd-width NV21", End::kOddNv21, 0}, {"tagger throws", End::kTaggerThrows, 0},
      {"dark frame", End::kDark, 0},        {"tagged frame", End::kTagged, 1},
  };
  start(iudl::OVX, iudl::V5);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    tagger->answers[ROI_AND_SCENE] = {tag("Dog", 0.9f)};
    tagger->throw_in_mode.clear();
    faces({kLargeLowFace});
    int result = -1;
    switch (row.end) {
      case End::kNullBuffer:
        result = impl.execute(nullptr, 640, 480, iudl::BGR, 0);
        break;
      case End::kZeroWidth:
        frame = core_test::bgr_frame(640, 480);
        result = impl.execute(frame.data(), 0, 480, iudl::BGR, 0);
        break;
      case End::kOddNv21: {
        std::vector<char> nv21(641 * 480 * 3 / 2 + 641, static_cast<char>(128));
        result = impl.execute(nv21.data(), 641, 480, iudl::NV21, 0);
        break;
      }
      case End::kTaggerThrows:
        tagger->throw_in_mode[ROI_AND_SCENE] = true;
        tagger->throw_in_mode[SCENE_ONLY] = true;
        result = run();
        break;
      case End::kDark:
        result = run(640, 480, 0, 0);
        break;
      case End::kTagged:
        result = run();
        break;
    }
    EXPECT_EQ(result, row.result);
    tagger->throw_in_mode.clear();
    ASSERT_EQ(run(), 1);
    EXPECT_EQ(texts(), std::vector<std::string>{"Dog"});
  }
}
