/*
 * Runs frames through a detector whose network is replaced by a scripted tagger, and checks what
 * comes out: return codes, scene records, log lines and the order of tagger calls. A typical test
 * calls start() with a mode and version, scripts the tagger's answers per working mode, calls
 * run() to execute a frame, then reads records() or texts(). Mode and version can be changed on
 * the running detector between frames. Face metadata sent with setSceneInfo() counts for the next
 * frame alone, so a test sends it again before each frame that needs it. Results stay readable
 * until a later frame replaces or clears them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/SceneDetectorImpl.h"
#include "core_fakes.h"
#include "image/image_utils.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

using core_test::CallbackLog;
using core_test::FakeFactory;
using core_test::Impl;
using core_test::ScriptedTagger;
using core_test::tag;

namespace {

// Adds nothing to the base fixture; it gives these tests their suite name. gtest builds a new
// fixture object for each test, so scripted answers and recorded tagger calls held in it start
// fresh.
class Frames : public core_test::ReadyDetector {};

}  // namespace

TEST_F(Frames, RefusedBeforeReadyAndResultsKept) {
  sd_test::LogCapture log;
  // start() has not been called yet, so the frame has to be turned away before it reaches the
  // tagger; the empty modes_seen below shows that it was.
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(log.has("QK Debug: Execute called without proper init completion. Execute aborted !"));
  EXPECT_TRUE(tagger->modes_seen.empty());

  // A later refusal (a new initialization in progress) leaves the last results readable.
  start(iudl::OVX_FRAME, iudl::V5);
  // Answers are keyed by working mode: this list is what the tagger gives when called in
  // ROI_AND_SCENE. Answers for SCENE_ONLY are scripted separately, which lets later tests tell the
  // two calls apart.
  tagger->answers[ROI_AND_SCENE] = {tag("Food", 0.8f)};
  ASSERT_EQ(run(), 1);
  factory.report = FakeFactory::Report::kLater;
  sd_test::TempDir other;
  impl.get_config()->setModelFilePath(other.path() + "/");
  // The return value 1 means the request was accepted, not that the detector is ready. With the
  // report set to come later, the next run() is still refused, and the Food record from the
  // earlier frame must survive that.
  ASSERT_EQ(impl.initialize(&CallbackLog::record), 1);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(texts(), std::vector<std::string>{"Food"});
}

// Takes a snapshot after one good frame, sends a series of unusable ones, then compares. A refusal
// must leave records, tagger calls and the stored image size as they were, unlike a dark frame,
// which replaces the records.
TEST_F(Frames, BadFramesAreRefusedAndChangeNothing) {
  start(iudl::OVX_FRAME, iudl::V5);
  tagger->answers[ROI_AND_SCENE] = {tag("Food", 0.8f)};
  ASSERT_EQ(run(), 1);
  const auto before = records();
  const std::size_t calls_before = tagger->modes_seen.size();
  // Holds 12288 bytes, enough for 64 x 48 in the widest format used here. The huge sizes below
  // claim far more than that, so they must be refused from the numbers alone, before a pixel is
  // read.
  std::vector<char> buf(64 * 48 * 4, 100);
  struct Row {
    const char* what;
    char* buffer;
    int width;
    int height;
    iudl::ImageFormat format;
  };
  // The rows go from plain bad input to sizes whose arithmetic overflows a 32-bit int. An RGBA row
  // of INT_MAX / 2 pixels needs 4294967292 bytes; 46342 x 46342 is 2147580964 pixels and 65536 x
  // 32768 is 2147483648, both above INT_MAX, 2147483647.
  const Row rows[] = {
      {"null buffer", nullptr, 64, 48, iudl::BGR},
      {"zero width", buf.data(), 0, 48, iudl::BGR},
      {"negative height", buf.data(), 64, -2, iudl::RGBA},
      {"odd NV21 width", buf.data(), 63, 48, iudl::NV21},
      {"odd NV12 height", buf.data(), 64, 47, iudl::NV12},
      {"overflowing size", buf.data(), INT_MAX, INT_MAX, iudl::BGR},
      {"overflowing RGBA row", buf.data(), INT_MAX / 2, 2, iudl::RGBA},
      // Addressable, but with more pixels than an int counts.
      {"46342 x 46342 BGR", buf.data(), 46342, 46342, iudl::BGR},
      {"2^31 pixels of NV21", buf.data(), 65536, 32768, iudl::NV21},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    sd_test::LogCapture log;
    EXPECT_EQ(impl.execute(row.buffer, row.width, row.height, row.format, 0), 0);
    EXPECT_TRUE(log.contains("Execute called with an unusable frame"));
    EXPECT_TRUE(log.contains("Execute aborted !"));
    // The timing line belongs to frames that were processed, so its absence shows that the call
    // returned early.
    EXPECT_FALSE(log.contains("Time taken for execution"));
  }
  EXPECT_EQ(tagger->modes_seen.size(), calls_before);
  const auto after = records();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_STREQ(after[0].display_string, "Food");
  // The face information did not take the refused frames' sizes.
  ASSERT_TRUE(impl.get_face_info()->image_size);
  EXPECT_EQ(impl.get_face_info()->image_size->width, 640u);
}

TEST_F(Frames, AllFormatsConvertAndTimingIsLogged) {
  start(iudl::OVX_FRAME, iudl::V5);
  tagger->answers[ROI_AND_SCENE] = {tag("Food", 0.8f)};
  const int w = 64, h = 48;
  // NV21 and NV12 hold a full-size luma plane and a half-size interleaved chroma plane: 3072 +
  // 1536 = 4608 bytes for 64 x 48. The value 128 gives neutral grey, bright enough not to be
  // reported as dark.
  std::vector<char> nv(w * h * 3 / 2, static_cast<char>(128));
  std::vector<char> rgba(w * h * 4, static_cast<char>(128));
  sd_test::LogCapture log;
  EXPECT_EQ(impl.execute(nv.data(), w, h, iudl::NV21, 0), 1);
  EXPECT_EQ(impl.execute(nv.data(), w, h, iudl::NV12, 0), 1);
  EXPECT_EQ(impl.execute(rgba.data(), w, h, iudl::RGBA, 0), 1);
  EXPECT_EQ(log.count("QK Debug: Execute called."), 3);
  int timing = 0;
  // The measured time differs from run to run, so the line is matched by its fixed start and its "
  // ms" ending. rfind(text, 0) == 0 is a starts-with test.
  for (const auto& t : log.texts()) {
    if (t.rfind("QK Debug: Time taken for execution  preprocessing+NN+Postprocessing: ", 0) == 0 && t.size() > 4 &&
        t.substr(t.size() - 3) == " ms")
      ++timing;
  }
  EXPECT_EQ(timing, 3);
  // 64 x 48 is already 4:3 and even, so the tagger must see the frame uncropped in each format.
  for (const cv::Size& s : tagger->sizes_seen) EXPECT_EQ(s, cv::Size(64, 48));
}

TEST_F(Frames, DarkFrameReportsInvalidAndClearsFrameState) {
  start(iudl::OVX_FRAME, iudl::V5);
  tagger->answers[ROI_AND_SCENE] = {tag("Food", 0.8f)};
  ASSERT_EQ(run(), 1);
  auto rec = core_test::face_record(100, 100, 300, 300, 90);
  ASSERT_EQ(impl.setSceneInfo(rec.data(), 1, iudl::FACES), 1);
  sd_test::LogCapture log;
  const std::size_t calls = tagger->modes_seen.size();
  // The last argument, 5, makes the frame dark. The call returns 0 like a refusal, but it does
  // change state: the Food record gives way to a single Invalid one and the face metadata sent
  // above is dropped, while the tagger is not called.
  EXPECT_EQ(run(640, 480, 0, 5), 0);
  EXPECT_TRUE(log.has("QK Debug: Image is dark."));
  EXPECT_EQ(tagger->modes_seen.size(), calls);
  const auto r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].scene_category, iudl::SCENE_NONE);
  EXPECT_STREQ(r[0].display_string, "Invalid");
  EXPECT_EQ(r[0].score, 0);
  EXPECT_EQ(r[0].x, 0);
  EXPECT_EQ(r[0].y, 0);
  EXPECT_EQ(r[0].width, 0);
  EXPECT_EQ(r[0].height, 0);
  EXPECT_EQ(impl.get_face_info()->n_faces, 0);
  EXPECT_FALSE(impl.get_face_info()->faces_valid);
}

// An empty tagger answer still counts as a successful frame: run() returns 1, where a dark frame
// returns 0, though both leave one Invalid record.
TEST_F(Frames, NoTagGivesInvalidEntity) {
  start(iudl::OVX_FRAME, iudl::V5);
  EXPECT_EQ(run(), 1);
  const auto r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].scene_category, iudl::SCENE_NONE);
  EXPECT_STREQ(r[0].display_string, "Invalid");
  EXPECT_EQ(r[0].score, 0);
  EXPECT_EQ(r[0].width, 0);
  iudl::SceneInfo info{};
  // Positions count from 1. With one record, position 1 is found, while 0 and 2 are out of range
  // and return 0.
  EXPECT_EQ(impl.getTopNSceneInfo(1, info), 1);
  EXPECT_EQ(impl.getTopNSceneInfo(2, info), 0);
  EXPECT_EQ(impl.getTopNSceneInfo(0, info), 0);
}

// The same scripted scores are read twice: OVX reports them as 0, OVX_FRAME as whole percents, so
// 0.87 becomes 87.
TEST_F(Frames, ScoresAreZeroInOvxAndPercentInFrameMode) {
  start(iudl::OVX, iudl::V5);
  tagger->answers[ROI_AND_SCENE] = {tag("Food", 0.87f), tag("Sky", 0.5f)};
  sd_test::LogCapture log;
  ASSERT_EQ(run(), 1);
  auto r = records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].score, 0);
  EXPECT_EQ(r[1].score, 0);
  EXPECT_EQ(r[0].scene_category, iudl::SCENE_FOOD);
  EXPECT_EQ(r[1].scene_category, iudl::SCENE_SKY);
  EXPECT_TRUE(log.has("Return: scene_info: e.scene_category: 1, e.display_string: Food"));

  // A reference to the same detector, not a second one. The mode set through it applies to the
  // next frame without a new initialization.
  Impl& second = impl;
  second.get_config()->setMode(iudl::OVX_FRAME);
  ASSERT_EQ(run(), 1);
  r = records();
  EXPECT_EQ(r[0].score, 87);
  EXPECT_EQ(r[1].score, 50);
}

// Hostile network outputs give record scores in 0..100 in the modes that report scores.
TEST_F(Frames, RecordScoresSaturateAtZeroAndHundred) {
  // The 0.999 row gives 99, so the percentage is cut off, not rounded. Limits must be applied
  // before the conversion to an integer, because converting NaN or an out-of-range float such as
  // 1e12 is undefined in C++; NaN is expected to give 0.
  const struct {
    float score;
    int32_t percent;
  } cases[] = {{1e12f, 100}, {24.0f, 100}, {1.0f, 100},        {0.999f, 99},    {0.87f, 87},   {0.0f, 0},
               {-0.5f, 0},   {-1e12f, 0},  {std::nanf(""), 0}, {INFINITY, 100}, {-INFINITY, 0}};
  start(iudl::CH, iudl::V5);
  for (const iudl::Mode mode : {iudl::CH, iudl::OVX_FRAME}) {
    impl.get_config()->setMode(mode);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(mode) + ": " + std::to_string(c.score));
      tagger->answers[ROI_AND_SCENE] = {tag("Food", c.score)};
      ASSERT_EQ(run(), 1);
      const auto r = records();
      ASSERT_EQ(r.size(), 1u);
      EXPECT_EQ(r[0].score, c.percent);
    }
  }
}

// In this version a SCENE_ONLY call comes first. When its top answer is TextInvalid, that call's
// whole list becomes the result and the ROI_AND_SCENE call is skipped, so the scripted Dog must
// not appear.
TEST_F(Frames, TextInvalidFirstSkipsFullTagger) {
  start(iudl::OVX, iudl::V7);
  tagger->answers[SCENE_ONLY] = {tag("TextInvalid", 0.9f), tag("Food", 0.3f)};
  tagger->answers[ROI_AND_SCENE] = {tag("Dog", 0.9f)};
  ASSERT_EQ(run(), 1);
  EXPECT_EQ(tagger->modes_seen, std::vector<int>{SCENE_ONLY});
  // The scene call switches the tagger's mode for its own duration; the working mode must be back
  // afterwards, or the next full call would run in the wrong one.
  EXPECT_EQ(tagger->mode(), ROI_AND_SCENE);
  const auto r = records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].scene_category, iudl::SCENE_INVALID_TEXT);
  EXPECT_STREQ(r[0].display_string, "TextInvalid");
  iudl::SceneInfo info{};
  sd_test::LogCapture log;
  // The category is translated in the copy handed to the caller: SCENE_INVALID_TEXT is read out as
  // SCENE_TEXT.
  ASSERT_EQ(impl.getTopNSceneInfo(1, info), 1);
  EXPECT_EQ(info.scene_category, iudl::SCENE_TEXT);
  EXPECT_TRUE(log.has("QK Debug: Update SCENE_INVALID_TEXT"));
  // The stored record keeps 41.
  EXPECT_EQ(records()[0].scene_category, iudl::SCENE_INVALID_TEXT);
}

// TextInvalid counts only in first place. Here it comes second, so the scene call's answers are
// thrown away and the full tagger's Dog is the result.
TEST_F(Frames, TextInvalidNotFirstRunsFullTagger) {
  start(iudl::OVX, iudl::V8);
  tagger->answers[SCENE_ONLY] = {tag("Food", 0.9f), tag("TextInvalid", 0.3f)};
  tagger->answers[ROI_AND_SCENE] = {tag("Dog", 0.9f)};
  ASSERT_EQ(run(), 1);
  EXPECT_EQ(tagger->modes_seen, (std::vector<int>{SCENE_ONLY, ROI_AND_SCENE}));
  EXPECT_EQ(texts(), std::vector<std::string>{"Dog"});
}

TEST_F(Frames, OthersChRecheckReplacesPeople) {
  start(iudl::OVX, iudl::V5);
  tagger->answers[ROI_AND_SCENE] = {tag("People", 0.9f, Rectangle(10, 10, 200, 200))};
  // The name is matched as a substring, so x_Others_CH_y qualifies. The position in the log counts
  // from 0: pos:2 is the third answer. The match replaces the People result and keeps its full
  // name as the display text, with no scene category of its own.
  tagger->answers[SCENE_ONLY] = {tag("Food", 0.4f), tag("Sky", 0.3f), tag("x_Others_CH_y", 0.2f)};
  sd_test::LogCapture log;
  ASSERT_EQ(run(), 1);
  EXPECT_TRUE(log.has("RX Debug: Others_CH verification started"));
  EXPECT_TRUE(log.has("RX Debug: Found Others_CH at pos:2, while verifying for People"));
  const auto r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_STREQ(r[0].display_string, "x_Others_CH_y");
  EXPECT_EQ(r[0].scene_category, iudl::SCENE_NONE);
  EXPECT_EQ(tagger->mode(), ROI_AND_SCENE);
}

TEST_F(Frames, OthersChBeyondFifthIsIgnored) {
  start(iudl::OVX, iudl::V5);
  tagger->answers[ROI_AND_SCENE] = {tag("Person", 0.9f)};
  // Others_CH is the sixth answer here, at index 5. The search stops after the first five, so
  // Person stands.
  tagger->answers[SCENE_ONLY] = {tag("A", 0.1f), tag("B", 0.1f), tag("C", 0.1f),
                                 tag("D", 0.1f), tag("E", 0.1f), tag("Others_CH", 0.1f)};
  ASSERT_EQ(run(), 1);
  EXPECT_EQ(texts(), std::vector<std::string>{"Person"});
}

TEST_F(Frames, PersonOnTextNeedsScoreAboveHalf) {
  // The limit is strict: 0.6 turns Person into Text, exactly 0.5 does not. 0.5 has an exact float
  // value, so the second row really tests the boundary.
  const std::pair<float, const char*> rows[] = {{0.6f, "Text"}, {0.5f, "Person"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.first);
    tagger->answers[ROI_AND_SCENE] = {tag("Person", 0.9f)};
    tagger->answers[SCENE_ONLY] = {tag("Text", row.first), tag("Food", 0.2f)};
    // The second row reuses the detector that the first one started; just the scripted answers
    // change.
    if (!impl.is_initialized()) start(iudl::OVX, iudl::V5);
    ASSERT_EQ(run(), 1);
    EXPECT_EQ(texts(), std::vector<std::string>{row.second});
  }
}

TEST_F(Frames, RecheckOnlyForItsVersionsAndModes) {
  struct Row {
    iudl::Mode mode;
    iudl::Version version;
    bool rechecked;
  };
  // Version alone does not decide: V6 re-checks in OVX but not in OVX_FRAME. The scripted answers
  // stay the same for each row, so the resulting text shows whether the scene call was consulted.
  const Row rows[] = {
      {iudl::OVX, iudl::V4, true},  {iudl::OVX_FRAME, iudl::V5, true},  {iudl::OVX_VIDEO, iudl::V5_VIDEO, true},
      {iudl::OVX, iudl::V6, true},  {iudl::OVX_FRAME, iudl::V6, false}, {iudl::OVX_FRAME, iudl::V7, false},
      {iudl::OVX, iudl::V3, false}, {iudl::OVX, iudl::V6_ALT, false},
  };
  start(iudl::OVX, iudl::V5);
  tagger->answers[ROI_AND_SCENE] = {tag("Person", 0.9f)};
  tagger->answers[SCENE_ONLY] = {tag("Others_CH", 0.5f)};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.mode) + "/" + std::to_string(row.version));
    impl.get_config()->setMode(row.mode);
    impl.get_config()->setVersion(row.version);
    tagger->modes_seen.clear();
    ASSERT_EQ(run(), 1);
    EXPECT_EQ(texts(), std::vector<std::string>{row.rechecked ? "Others_CH" : "Person"});
  }
}

TEST_F(Frames, SalientFaceRejectsSmallPersonBox) {
  start(iudl::OVX_FRAME, iudl::V5);
  // 640 x 480 frame: 0.11 of it is 33792 px; the small box fails both person checks.
  const Rectangle small(300, 200, 340, 260);  // 41 x 61 = 2501 px, no face inside
  // That is 105651 px, above the 33792 px limit, so the box passes on size although the face at
  // 20..60 lies outside it. Passing one of the two checks is enough.
  const Rectangle large(100, 50, 400, 400);   // 301 x 351 px
  auto rec = core_test::face_record(20, 20, 60, 60, 90);
  struct Row {
    Rectangle box;
    const char* expected;
    iudl::SceneCategory category;
  };
  const Row rows[] = {{small, "Others", iudl::SCENE_NONE}, {large, "Person", iudl::SCENE_PERSON}};
  for (const Row& row : rows) {
    // Sent inside the loop because the frame uses it up; that is also why the last run, after the
    // loop, has no face metadata.
    ASSERT_EQ(impl.setSceneInfo(rec.data(), 1, iudl::FACES), 1);
    tagger->answers[ROI_AND_SCENE] = {tag("Person", 0.9f, row.box)};
    ASSERT_EQ(run(), 1);
    const auto r = records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_STREQ(r[0].display_string, row.expected);
    EXPECT_EQ(r[0].scene_category, row.category);
  }
  // Without face metadata the small box stays a person.
  tagger->answers[ROI_AND_SCENE] = {tag("Person", 0.9f, small)};
  ASSERT_EQ(run(), 1);
  EXPECT_EQ(texts(), std::vector<std::string>{"Person"});
}

// Shows the order of two steps: the record takes its category while the entity is still a Face,
// and the entity is renamed afterwards. The record's text follows the entity, so SCENE_FACE and
// "Person" appear together. The People entity is not renamed.
TEST_F(Frames, FaceBecomesPersonInVersion6AfterRecordIsMade) {
  start(iudl::OVX_FRAME, iudl::V5_VIDEO);
  tagger->answers[ROI_AND_SCENE] = {tag("Face", 0.7f, Rectangle(10, 10, 50, 90)), tag("People", 0.6f)};
  ASSERT_EQ(run(), 1);
  const auto r = records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].scene_category, iudl::SCENE_FACE);
  EXPECT_STREQ(r[0].display_string, "Person");
  // A face record keeps its box: only the crop origin is added.
  EXPECT_EQ(r[0].x, 10);
  EXPECT_EQ(r[0].y, 10);
  EXPECT_EQ(r[0].width, 40);
  EXPECT_EQ(r[0].height, 80);
  EXPECT_EQ(r[1].scene_category, iudl::SCENE_PEOPLE);
  EXPECT_STREQ(r[1].display_string, "People");
}

// In V2 the renaming comes first, so People and Face both reach their records as SCENE_PERSON. The
// second half runs the same answers in CH mode with V5, where the record is made from the
// unrenamed entity.
TEST_F(Frames, Version2RenamesBeforeRecordsAndChZeroesAfter) {
  start(iudl::OVX_FRAME, iudl::V2);
  tagger->answers[ROI_AND_SCENE] = {tag("People", 0.6f), tag("Face", 0.5f), tag("Food", 0.4f)};
  ASSERT_EQ(run(), 1);
  auto r = records();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].scene_category, iudl::SCENE_PERSON);
  EXPECT_STREQ(r[0].display_string, "Person");
  EXPECT_EQ(r[1].scene_category, iudl::SCENE_PERSON);
  EXPECT_EQ(r[2].scene_category, iudl::SCENE_FOOD);

  impl.get_config()->setMode(iudl::CH);
  impl.get_config()->setVersion(iudl::V5);
  ASSERT_EQ(run(), 1);
  r = records();
  // The record was made before the rule: it keeps category and score; only the entity changes.
  EXPECT_EQ(r[0].scene_category, iudl::SCENE_PEOPLE);
  EXPECT_EQ(r[0].score, 60);
}

// Follows one box from the tagger's crop back to the camera frame. With the crop starting at (0,
// 160), the box moves to (10, 180)-(110, 380) in the upright frame. Turning it back gives left 180
// and top 1080 - 110 = 970, with width and height swapped to 200 x 100.
TEST_F(Frames, BoxesAreShiftedByCropAndRotatedBack) {
  start(iudl::OVX_FRAME, iudl::V5);
  const Rectangle box(10, 20, 110, 220);
  tagger->answers[ROI_AND_SCENE] = {tag("Dog", 0.9f, box)};
  const int W = 1920, H = 1080;
  ASSERT_EQ(run(W, H, 90), 1);
  // The frame the tagger saw: upright 1080 x 1920, cropped to 3:4.
  cv::Mat upright(W, H, CV_8UC3);
  const cv::Rect crop = get_4_3_center_crop_rect(upright);
  ASSERT_EQ(tagger->sizes_seen.back(), cv::Size(crop.width, crop.height));
  const int x = box.left + crop.x, y = box.top + crop.y;
  const Rectangle expected = iudl::rotation_corrected_roi(Rectangle(x, y, x + 100, y + 200), W, H, 90);
  // Pins the helper itself to a hand-written formula. Without this, a wrong rotation shared by the
  // helper and the detector would go unnoticed.
  EXPECT_EQ(expected.left, y);
  EXPECT_EQ(expected.top, H - (x + 100));
  const auto r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].x, expected.left);
  EXPECT_EQ(r[0].y, expected.top);
  EXPECT_EQ(r[0].width, expected.right - expected.left);
  EXPECT_EQ(r[0].height, expected.bottom - expected.top);
}

TEST_F(Frames, BoxesMapBackForEveryOrientationAndFaceBoxesStay) {
  start(iudl::OVX_FRAME, iudl::V5);
  const int W = 1920, H = 1080;
  const Rectangle box(10, 20, 110, 220);
  const Rectangle face(30, 40, 90, 100);
  tagger->answers[ROI_AND_SCENE] = {tag("Dog", 0.9f, box), tag("Face", 0.8f, face)};
  struct Row {
    int orientation;
    // Corners in the camera frame of a box at (l, t, r, b) in the upright frame.
    std::function<Rectangle(int, int, int, int)> back;
  };
  // Written out by hand, independent of the detector's own rotation helper. At 180 the crop starts
  // at x 240, so the Dog box is (250, 20)-(350, 220) upright and comes back as (1570, 860)-(1670,
  // 1060). An angle that is not a multiple of 90, here 45, is treated as upright.
  const Row rows[] = {
      {0, [](int l, int t, int r, int b) { return Rectangle(l, t, r, b); }},
      {90, [&](int l, int t, int r, int b) { return Rectangle(t, H - r, b, H - l); }},
      {180, [&](int l, int t, int r, int b) { return Rectangle(W - r, H - b, W - l, H - t); }},
      {270, [&](int l, int t, int r, int b) { return Rectangle(W - b, l, W - t, r); }},
      {45, [](int l, int t, int r, int b) { return Rectangle(l, t, r, b); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.orientation);
    ASSERT_EQ(run(W, H, row.orientation), 1);
    const bool turned = row.orientation == 90 || row.orientation == 270;
    // cv::Mat takes rows before columns, so a turned frame passes W as the row count to become
    // 1080 wide and 1920 high.
    const cv::Rect crop = get_4_3_center_crop_rect(cv::Mat(turned ? W : H, turned ? H : W, CV_8UC3));
    ASSERT_EQ(tagger->sizes_seen.back(), cv::Size(crop.width, crop.height));
    const Rectangle expected = row.back(box.left + crop.x, box.top + crop.y, box.right + crop.x, box.bottom + crop.y);
    const auto r = records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].x, expected.left);
    EXPECT_EQ(r[0].y, expected.top);
    EXPECT_EQ(r[0].width, expected.right - expected.left);
    EXPECT_EQ(r[0].height, expected.bottom - expected.top);
    // A face box is only shifted by the crop origin.
    EXPECT_EQ(r[1].scene_category, iudl::SCENE_FACE);
    EXPECT_EQ(r[1].x, face.left + crop.x);
    EXPECT_EQ(r[1].y, face.top + crop.y);
    EXPECT_EQ(r[1].width, face.right - face.left);
    EXPECT_EQ(r[1].height, face.bottom - face.top);
  }
}

TEST_F(Frames, DegenerateBoxGivesZeroRecordBoxNotRotated) {
  start(iudl::OVX_FRAME, iudl::V5);
  // The Dog box has no width (left and right are both 10), the Cat box no height (top and bottom
  // are both 20). Either one must give an all-zero record box. Orientation 270 exposes a wrong
  // order of steps: mapping a zero box back would give a large x instead of 0.
  tagger->answers[ROI_AND_SCENE] = {tag("Dog", 0.9f, Rectangle(10, 20, 10, 220)),
                                    tag("Cat", 0.8f, Rectangle(10, 20, 110, 20))};
  ASSERT_EQ(run(1920, 1080, 270), 1);
  for (const auto& r : records()) {
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.height, 0);
  }
}

TEST_F(Frames, TaggerExceptionReportsNothingAndForgetsClassification) {
  start(iudl::OVX_FRAME, iudl::V5);
  // This tagger throws after it has classified, so the frame fails with intermediate results
  // already stored. It reaches the detector through the factory at the next initialize().
  auto failing = std::make_shared<core_test::ClassifyThenThrowTagger>();
  auto classifier = std::make_shared<core_test::CountingClassifier>();
  failing->set_image_classifier(classifier);
  failing->set_image_tag_mapper(std::make_shared<core_test::FoodMapper>());
  factory.tagger = failing;
  sd_test::TempDir other;
  impl.get_config()->setModelFilePath(other.path() + "/");
  ASSERT_EQ(impl.initialize(&CallbackLog::record), 1);
  impl.get_config()->setVersion(iudl::V5);
  auto rec = core_test::face_record(20, 20, 60, 60, 90);
  ASSERT_EQ(impl.setSceneInfo(rec.data(), 1, iudl::FACES), 1);

  sd_test::LogCapture log;
  // The exception must not leave execute(): it becomes a log line and a 0. Records are then empty,
  // unlike after a refused frame, which keeps the old ones.
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(log.has("QK Debug: failure after classification"));
  EXPECT_TRUE(records().empty());
  iudl::SceneInfo info{};
  EXPECT_EQ(impl.getTopNSceneInfo(1, info), 0);
  EXPECT_EQ(classifier->calls, 1);
  EXPECT_FALSE(failing->has_features());
  // The face metadata went with its frame.
  EXPECT_EQ(impl.get_face_info()->n_faces, 0);

  failing->fail = false;
  ASSERT_EQ(run(), 1);
  // A second classifier call proves that the failed frame's classification was not reused for this
  // one.
  EXPECT_EQ(classifier->calls, 2);
  EXPECT_EQ(texts(), std::vector<std::string>{"Food"});
  EXPECT_EQ(records()[0].score, 75);
  EXPECT_EQ(impl.get_face_info()->n_faces, 0);
}

// A failure in the preliminary scene call does not fail the frame. It is logged, the working mode
// is restored despite the exception, and the full tagger still supplies the result.
TEST_F(Frames, ThrowingSwitchedModeCallRestoresWorkingMode) {
  start(iudl::OVX, iudl::V7);
  tagger->throw_in_mode[SCENE_ONLY] = true;
  tagger->answers[ROI_AND_SCENE] = {tag("Dog", 0.9f)};
  sd_test::LogCapture log;
  ASSERT_EQ(run(), 1);
  EXPECT_TRUE(log.has("QK Debug: scripted tagger failure"));
  EXPECT_EQ(tagger->mode(), ROI_AND_SCENE);
  EXPECT_EQ(tagger->modes_seen, (std::vector<int>{SCENE_ONLY, ROI_AND_SCENE}));
  EXPECT_EQ(texts(), std::vector<std::string>{"Dog"});
}

TEST_F(Frames, FrameStateClearedAfterTaggedFrame) {
  start(iudl::OVX_FRAME, iudl::V5);
  // Makes the fake tagger use the classifier and mapper set below instead of scripted answers. Two
  // frames must then cost two classifier calls; one call would mean that the first frame's
  // features had leaked into the second.
  tagger->use_pipeline = true;
  auto classifier = std::make_shared<core_test::CountingClassifier>();
  tagger->set_image_classifier(classifier);
  tagger->set_image_tag_mapper(std::make_shared<core_test::FoodMapper>());
  ASSERT_EQ(run(), 1);
  ASSERT_EQ(run(), 1);
  EXPECT_EQ(classifier->calls, 2);
  EXPECT_FALSE(tagger->has_features());
}

TEST_F(Frames, OddCropIsMadeEvenAndTinyFramesRefused) {
  start(iudl::OVX_FRAME, iudl::V5);
  cv::Mat odd(1081, 1081, CV_8UC3, cv::Scalar(128, 128, 128));
  // Calls the preprocessing step directly to see its output size: an odd side loses one pixel,
  // 1081 to 1080. By the same rule a 1 x 1 frame shrinks to nothing, which is why run(1, 1) below
  // fails with the empty-image message.
  const cv::Mat even = impl.preprocess_image(odd, 0);
  EXPECT_EQ(even.rows, 1080);
  EXPECT_EQ(even.cols, 1080);
  sd_test::LogCapture log;
  EXPECT_EQ(run(1, 1), 0);
  EXPECT_TRUE(log.has("QK Debug: Execute called with an empty image. Execute aborted !"));
}

TEST_F(Frames, CropOriginAndMessage) {
  start(iudl::OVX_FRAME, iudl::V5);
  cv::Mat wide(480, 1280, CV_8UC3, cv::Scalar(128, 128, 128));
  const cv::Rect expected = get_4_3_center_crop_rect(wide);
  sd_test::LogCapture log;
  const cv::Mat out = impl.preprocess_image(wide, 0);
  // The output is the helper's rectangle with an odd side cut by one, while the log line is
  // compared with the rectangle itself.
  EXPECT_EQ(out.cols, expected.width - expected.width % 2);
  EXPECT_EQ(out.rows, expected.height - expected.height % 2);
  EXPECT_TRUE(log.has("QK Debug: Crop correction ROI left: " + std::to_string(expected.x) +
                      ", top: " + std::to_string(expected.y) + ", width: " + std::to_string(expected.width) +
                      ", height: " + std::to_string(expected.height)));
  // A deep copy: changing the source leaves the crop as it was.
  wide.setTo(cv::Scalar(0, 0, 0));
  EXPECT_EQ(out.at<cv::Vec3b>(0, 0)[0], 128);
}

TEST_F(Frames, RecordTextsStayValidUntilNextFrame) {
  start(iudl::OVX_FRAME, iudl::V5_VIDEO);
  std::vector<Entity> many;
  // Twelve entities are enough to make a growing vector reallocate, so a text pointer taken before
  // the list was complete would dangle. The alternating Face entries also check that the texts
  // show the later renaming to Person.
  for (int i = 0; i < 12; ++i) many.push_back(tag(i % 2 ? "Face" : "Food", 0.5f));
  tagger->answers[ROI_AND_SCENE] = many;
  ASSERT_EQ(run(), 1);
  iudl::SceneInfo buf[16];
  // n works both ways: it goes in as the room in buf and comes back as the number of records
  // written. 16 comes back as 12, and the 3 below stays 3 although more records exist.
  int n = 16;
  impl.getFrameTagsSceneInfo(n, buf);
  ASSERT_EQ(n, 12);
  for (int i = 0; i < n; ++i) EXPECT_STREQ(buf[i].display_string, i % 2 ? "Person" : "Food");
  n = 3;
  impl.getFrameTagsSceneInfo(n, buf);
  EXPECT_EQ(n, 3);
}

// Reads results on one thread while another executes frames. The reader takes no lock, so the
// detector must do its own locking around the records.
TEST_F(Frames, QueriesFromAnotherThreadDuringFrames) {
  start(iudl::OVX_FRAME, iudl::V5);
  tagger->answers[ROI_AND_SCENE] = {tag("Food", 0.8f), tag("Sky", 0.4f)};
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!stop) {
      iudl::SceneInfo buf[4];
      int n = 4;
      impl.getFrameTagsSceneInfo(n, buf);
      // Only the copied values: the texts belong to the frame thread once the lock is released.
      for (int i = 0; i < n; ++i) {
        // Both scripted categories are acceptable; another value would mean that a record was read
        // half written. Before the first frame there may be nothing to check.
        if (buf[i].scene_category != iudl::SCENE_FOOD && buf[i].scene_category != iudl::SCENE_SKY) ++bad;
      }
      iudl::SceneInfo one{};
      impl.getTopNSceneInfo(1, one);
    }
  });
  for (int i = 0; i < 30; ++i) ASSERT_EQ(run(160, 120), 1);
  stop = true;
  // The reader uses stop, bad and the detector by reference, so it must have ended before they go
  // away and before bad is judged.
  reader.join();
  EXPECT_EQ(bad.load(), 0);
}
