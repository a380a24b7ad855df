#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <string>
#include <vector>

#include "SceneDetectorImpl.h"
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
