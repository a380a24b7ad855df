// Decision rules of the tagger generations that override get_tags. The pipeline steps they build on
// are scripted, so each case shows one rule on its own.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <memory>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "tagger/data_handler/data_handler.h"
#include "tagger/factory/ovx_tagger_v6.h"
#include "tagger/factory/ovx_tagger_v6_frame.h"
#include "tagger/factory/ovx_tagger_v7.h"
#include "tagger/factory/ovx_tagger_v7_frame.h"
#include "tagger/factory/ovx_tagger_v8.h"
#include "tagger/factory/ovx_tagger_v8_frame.h"
#include "utils/debug_stdout.h"

namespace {

// One display tag and one baseline entry give the tagger constructor a parsed store. The tests
// script their tags directly, so names such as Sky or Dog need no entry here.
std::shared_ptr<DataHandler> tiny_store() {
  return std::make_shared<DataHandler>(nlohmann::json::parse(R"({
    "display": [{"tag_name": "Food", "tag_id": 0, "threshold": 0.5, "type": "FG", "cluster": "Food", "priority_index": 1}],
    "baseline": [{"tag_name": "dish", "tag_id": 0, "suppress_th": 0, "display_tag": "Food", "add_display_tags": []}]
  })"));
}

// A 100 x 100 frame: 1 % of it is 100 pixels.
cv::Mat frame() { return cv::Mat(100, 100, CV_8UC3, cv::Scalar(0, 0, 0)); }

// Builds a detector result: label and confidence go into the object_ fields, while score and
// display_string are not set here. A test that later finds them filled knows that the tagger did
// it.
Entity roi(const std::string& label, Rectangle box, float score = 0.9f) {
  Entity e;
  e.object_label = label;
  e.object_score = score;
  e.box = box;
  return e;
}

// Builds a classified tag, the counterpart of roi(): confidence goes into score, not object_score.
// Box edges are inclusive, so the default box is a single pixel, 0.01 % of the frame, and stays
// below the area limits probed here.
Entity tag(const std::string& name, float score, Rectangle box = Rectangle(0, 0, 0, 0)) {
  Entity e(name);
  e.score = score;
  e.box = box;
  return e;
}

// Keeps the order of the input, so comparing the result with a list checks ranking as well as
// content.
std::vector<std::string> names(const std::vector<Entity>& v) {
  std::vector<std::string> out;
  for (const Entity& e : v) out.push_back(e.display_string);
  return out;
}

// Scripted pipeline steps: what the detector saw, what the region and scene branches answer.
struct Script {
  std::vector<Entity> rois;
  std::vector<Entity> roi_tags;
  std::vector<Entity> scene_tags;
  TextInvalidTags roi_v7;
  TextInvalidTags scene_v7;
  int roi_calls = 0;
  int scene_calls = 0;
};

// Derives from the tagger under test and replaces the steps that get_tags calls, so the real
// decision code runs on scripted answers. The image and region arguments are ignored; a test sets
// s before the call and reads the counters afterwards.
template <class Tagger>
struct Scripted : Tagger {
  Script s;
  // The first two constructor arguments are null, so a test must stay on paths that get by without
  // them. A newly called step that needs them has to be overridden here too.
  Scripted() : Tagger(nullptr, nullptr, tiny_store()) {}
  // The base class depends on a template parameter, so the name is only found through this->.
  void mode(WorkingMode m) { this->set_working_mode(m); }
  std::vector<Entity> get_unfiltered_rois(cv::Mat) override { return s.rois; }
  std::vector<Entity> get_rois(cv::Mat) override { return s.rois; }
  // Passes the regions through unchanged, so filtering can never be the reason for a result.
  std::vector<Entity> get_filtered_rois(std::vector<Entity> rois, cv::Mat) override { return rois; }
  // The count is raised even when the scripted answer is empty, which lets a test tell "not asked"
  // from "asked, but nothing found".
  std::vector<Entity> get_roi_tags(cv::Mat, std::vector<Entity>) override {
    ++s.roi_calls;
    return s.roi_tags;
  }
  std::vector<Entity> get_scene_tags(cv::Mat) override {
    ++s.scene_calls;
    return s.scene_tags;
  }
};

// Adds the steps that return tags together with the text-invalid flags. They share the counters of
// Scripted but answer from roi_v7 and scene_v7, so filling roi_tags or scene_tags has no effect on
// them. Because of override, it compiles only for taggers that declare both steps as virtual.
template <class Tagger>
struct ScriptedV7 : Scripted<Tagger> {
  TextInvalidTags get_roi_tags_v7(cv::Mat, std::vector<Entity>) override {
    ++this->s.roi_calls;
    return this->s.roi_v7;
  }
  TextInvalidTags get_scene_tags_v7(cv::Mat) override {
    ++this->s.scene_calls;
    return this->s.scene_v7;
  }
};

// Argument order matters at the call sites: flags(x, 1, 0) means seen but not confident, flags(x,
// 1, 1) means both.
TextInvalidTags flags(std::vector<Entity> tags, int seen, int confident) {
  TextInvalidTags t;
  t.tags = std::move(tags);
  t.text_invalid_seen = seen;
  t.text_invalid_confident = confident;
  return t;
}

// A text box over rows 0..29 (30 % of the frame) and a person box 90 % inside it.
const Rectangle kText30(0, 0, 99, 29);
// With inclusive edges this is columns 0..9 and rows 21..30, 100 pixels. Rows 21..29 lie in the
// text box, so 90 of the 100 are inside.
const Rectangle kPerson90(0, 21, 9, 30);

}  // namespace

TEST(HeadOrPersonInText, CandidateNeedsLargeTextAndMostOfThePersonInside) {
  Scripted<OvxTaggerV6> t;
  struct Case {
    const char* what;
    std::vector<Entity> rois;
    bool found;
  };
  // Moving the person down one row takes away 10 %: rows 22..31 leave 8 of 10 rows inside, rows
  // 23..32 leave 7. The 20 % case puts the person fully inside, so only the size of the text can
  // reject it.
  const Case cases[] = {
      {"30 % text, person 90 % inside", {roi("text", kText30, 0.7f), roi("person", kPerson90)}, true},
      {"head counts as well", {roi("text", kText30), roi("head", kPerson90)}, true},
      {"exactly 20 % is not larger", {roi("text", Rectangle(0, 0, 99, 19)), roi("person", Rectangle(0, 0, 9, 9))}, false},
      // The share is a float widened to double: exactly 80 % (0.8f) already lies above 0.8.
      {"80 % inside passes as a float", {roi("text", kText30), roi("person", Rectangle(0, 22, 9, 31))}, true},
      {"70 % inside is not enough", {roi("text", kText30), roi("person", Rectangle(0, 23, 9, 32))}, false},
      {"other labels do not count", {roi("text", kText30), roi("dog", kPerson90)}, false},
      {"no text", {roi("person", kPerson90)}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.head_or_person_in_text(c.rois, frame()).found, c.found) << c.what;
  }
}

TEST(HeadOrPersonInText, FirstLargestTextBoxWins) {
  Scripted<OvxTaggerV7> t;
  // Areas are 25 %, 30 % and 30 %. The different scores are there only to show which of the two
  // equal boxes was picked.
  std::vector<Entity> rois = {roi("text", Rectangle(0, 0, 99, 24), 0.1f), roi("text", kText30, 0.2f),
                              roi("text", Rectangle(0, 0, 99, 29), 0.3f), roi("person", Rectangle(0, 0, 9, 9))};
  HeadOrPersonInText h = t.head_or_person_in_text(rois, frame());
  ASSERT_TRUE(h.found);
  EXPECT_EQ(h.text_entity.box.bottom, 29);
  EXPECT_FLOAT_EQ(h.text_entity.object_score, 0.2f);  // equal areas keep the earlier box
}

TEST(OvxTaggerV6, TextCandidateIsReportedWithoutClassifyingRegions) {
  sd_test::LogCapture log;
  Scripted<OvxTaggerV6> t;
  t.s.rois = {roi("text", kText30, 0.7f), roi("person", kPerson90)};
  // Sky is a decoy: it would show up in the result if the scene were consulted after all.
  t.s.scene_tags = {tag("Sky", 0.9f)};
  std::vector<Entity> out = t.get_tags(frame());
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].display_string, "Text");
  EXPECT_EQ(out[0].object_label, "Text");
  EXPECT_EQ(out[0].scene_category, iudl::SCENE_TEXT);
  // Both scores come from the detector confidence of the text box, 0.7, not from the person's 0.9.
  EXPECT_FLOAT_EQ(out[0].score, 0.7f);
  EXPECT_FLOAT_EQ(out[0].object_score, 0.7f);
  EXPECT_FLOAT_EQ(out[0].threshold, 0.3f);
  EXPECT_EQ(out[0].box.bottom, 29);
  // The text candidate takes the place of the region branch, so the region classifier must not run
  // at all.
  EXPECT_EQ(t.s.roi_calls, 0);
  // 30 % of the frame is more than the quarter that makes Text frame-level: the scene is not asked.
  EXPECT_EQ(t.s.scene_calls, 0);
  EXPECT_TRUE(log.has("candidate_for_face_within_text_found\n"));
}

TEST(OvxTaggerV6, FrameLevelTagsGiveWayToTheScene) {
  struct Case {
    const char* what;
    WorkingMode mode;
    std::vector<Entity> roi_tags;
    std::vector<Entity> scene;
    std::vector<std::string> expected;
  };
  // A box from row 0 to row n covers n + 1 percent. Vehicle and Animal probe a limit of 5 % and
  // Text one of 25 %; a box exactly on the limit still counts as frame-level. Frame-level tags
  // yield only if the mode allows the scene and the scene returns something.
  const Case cases[] = {
      {"Tree_Green replaced in mode 0", ROI_AND_SCENE, {tag("Tree_Green", 0.6f)}, {tag("Sky", 0.5f)}, {"Sky"}},
      {"Tree_Green kept in mode 1", ROI_ONLY, {tag("Tree_Green", 0.6f)}, {tag("Sky", 0.5f)}, {"Tree_Green"}},
      {"empty scene keeps the region result", ROI_AND_SCENE, {tag("HomeIndoor", 0.6f)}, {}, {"HomeIndoor"}},
      {"Vehicle of 4 % is frame-level", ROI_AND_SCENE, {tag("Vehicle", 0.6f, Rectangle(0, 0, 99, 3))}, {tag("Sky", 0.5f)}, {"Sky"}},
      {"Vehicle of 6 % is kept", ROI_AND_SCENE, {tag("Vehicle", 0.6f, Rectangle(0, 0, 99, 5))}, {tag("Sky", 0.5f)}, {"Vehicle"}},
      {"Animal of exactly 5 % is frame-level", ROI_AND_SCENE, {tag("Animal", 0.6f, Rectangle(0, 0, 99, 4))}, {tag("Sky", 0.5f)}, {"Sky"}},
      {"Text of 25 % is frame-level", ROI_AND_SCENE, {tag("Text", 0.6f, Rectangle(0, 0, 99, 24))}, {tag("Sky", 0.5f)}, {"Sky"}},
      {"Text of 26 % is kept", ROI_AND_SCENE, {tag("Text", 0.6f, Rectangle(0, 0, 99, 25))}, {tag("Sky", 0.5f)}, {"Text"}},
      {"Food is never frame-level", ROI_AND_SCENE, {tag("Food", 0.6f)}, {tag("Sky", 0.5f)}, {"Food"}},
      {"no region result: scene", ROI_AND_SCENE, {}, {tag("Sky", 0.5f), tag("Beach", 0.4f)}, {"Sky", "Beach"}},
      {"mode 2 never runs the regions", SCENE_ONLY, {tag("Food", 0.6f)}, {tag("Sky", 0.5f)}, {"Sky"}},
  };
  for (const Case& c : cases) {
    // A new tagger for each case keeps the mode, the script and the call counters from leaking
    // into the next one.
    Scripted<OvxTaggerV6> t;
    t.mode(c.mode);
    t.s.roi_tags = c.roi_tags;
    t.s.scene_tags = c.scene;
    EXPECT_EQ(names(t.get_tags(frame())), c.expected) << c.what;
    // Food is scripted for the regions in this mode, so a zero count proves the branch was skipped
    // and not merely outvoted.
    if (c.mode == SCENE_ONLY) {
      EXPECT_EQ(t.s.roi_calls, 0) << c.what;
    }
  }
}

TEST(OvxTaggerV6, WritesTheUnfilteredCountOnlyWhenAsked) {
  Scripted<OvxTaggerV6> t;
  t.s.rois = {roi("dog", kPerson90), roi("cat", kPerson90)};
  // Capturing must start before get_tags writes. The switch is turned off again before the text is
  // read, so later tests do not inherit the output.
  testing::internal::CaptureStdout();
  kav_debug::set_stdout_enabled(true);
  t.get_tags(frame());
  kav_debug::set_stdout_enabled(false);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "unfil roi size 2\n");
}

TEST(OvxTaggerV7, SceneTextDetection) {
  Scripted<OvxTaggerV7> t;
  struct Case {
    const char* what;
    std::vector<Entity> rois;
    bool expected;
  };
  // Areas are added up per box, not merged: rows 0..1 and row 0 overlap, yet count as 200 + 100 =
  // 300 pixels, which reaches 3 %. In the second case 90 + 200 = 290 pixels falls short. The veto
  // starts at exactly 50 %; 49 % does not trigger it.
  const Case cases[] = {
      {"invalid text totalling 3 %", {roi("text_invalid", Rectangle(0, 0, 99, 1)), roi("text_invalid", Rectangle(0, 0, 99, 0))}, true},
      {"2.9 % is not enough", {roi("text_invalid", Rectangle(0, 0, 89, 0)), roi("text_invalid", Rectangle(0, 0, 99, 1))}, false},
      {"a text box of half the frame vetoes", {roi("text_invalid", Rectangle(0, 0, 99, 9)), roi("text", Rectangle(0, 0, 99, 49))}, false},
      {"a smaller text box does not", {roi("text_invalid", Rectangle(0, 0, 99, 9)), roi("text", Rectangle(0, 0, 99, 48))}, true},
      {"nothing", {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(t.scene_text_detected(c.rois, frame()), c.expected) << c.what;
}

TEST(OvxTaggerV7, TextInvalidDecisions) {
  // Above the 3 % that scene text detection needs and without a vetoing text box, so cases using
  // it count as having scene text.
  const std::vector<Entity> invalid_text = {roi("text_invalid", Rectangle(0, 0, 99, 4))};  // 5 %
  struct Case {
    const char* what;
    WorkingMode mode;
    std::vector<Entity> rois;
    TextInvalidTags roi;
    TextInvalidTags scene;
    std::vector<std::string> expected;
  };
  // The region result is judged first. A confident flag is enough to replace a tag, while a seen
  // flag also needs a weak score and, for regions, scene text. In mode 2 a weak score suffices:
  // 0.35 is replaced and 0.45 is kept. Food among the regions and Others_CH in the scene survive
  // even a confident flag.
  const Case cases[] = {
      {"Food is exempt from the confident flag", ROI_AND_SCENE, {}, flags({tag("Food", 0.3f)}, 1, 1),
       flags({tag("Sky", 0.9f)}, 0, 0), {"Food"}},
      {"confident flag on a region tag", ROI_AND_SCENE, {}, flags({tag("Dog", 0.9f)}, 1, 1),
       flags({tag("Sky", 0.9f)}, 0, 0), {"TextInvalid"}},
      {"Others with scene text", ROI_AND_SCENE, invalid_text, flags({tag("Others", 0.2f)}, 0, 0),
       flags({tag("Sky", 0.9f)}, 0, 0), {"TextInvalid"}},
      {"seen and weak, but no scene text", ROI_AND_SCENE, {}, flags({tag("Dog", 0.3f)}, 1, 0),
       flags({tag("Sky", 0.9f)}, 0, 0), {"Dog"}},
      {"seen and weak with scene text", ROI_AND_SCENE, invalid_text, flags({tag("Dog", 0.3f)}, 1, 0),
       flags({tag("Sky", 0.9f)}, 0, 0), {"TextInvalid"}},
      {"mode 2, no flags", SCENE_ONLY, {}, {}, flags({tag("Sky", 0.5f)}, 0, 0), {"Sky"}},
      {"mode 2, seen and weak scene", SCENE_ONLY, {}, {}, flags({tag("Sky", 0.35f)}, 1, 0), {"TextInvalid"}},
      {"mode 2, seen and strong scene", SCENE_ONLY, {}, {}, flags({tag("Sky", 0.45f)}, 1, 0), {"Sky"}},
      {"Others_CH is exempt in the scene", SCENE_ONLY, {}, {}, flags({tag("Others_CH", 0.1f)}, 1, 1), {"Others_CH"}},
      {"empty scene with scene text", ROI_AND_SCENE, invalid_text, flags({}, 0, 0), flags({}, 0, 0), {"TextInvalid"}},
      {"empty everywhere", ROI_AND_SCENE, {}, flags({}, 0, 0), flags({}, 0, 0), {}},
      {"frame-level region tag replaced", ROI_AND_SCENE, {}, flags({tag("Tree", 0.8f)}, 0, 0),
       flags({tag("Sky", 0.5f)}, 0, 0), {"Sky"}},
  };
  for (const Case& c : cases) {
    ScriptedV7<OvxTaggerV7> t;
    t.mode(c.mode);
    t.s.rois = c.rois;
    t.s.roi_v7 = c.roi;
    t.s.scene_v7 = c.scene;
    std::vector<Entity> out = t.get_tags(frame());
    EXPECT_EQ(names(out), c.expected) << c.what;
    // The emptiness check comes first because one case expects no tags at all.
    if (!out.empty() && out[0].display_string == "TextInvalid") {
      // The score is fixed at 1 and not inherited: the replaced Dog tag had only 0.3.
      EXPECT_FLOAT_EQ(out[0].score, 1.0f) << c.what;
      EXPECT_EQ(out[0].scene_category, iudl::SCENE_NONE) << c.what;
    }
  }
}

// The regions form a text candidate, as in the version 6 test, but here 30 % of text does not
// spare the scene call. Sky then loses against Text, whereas Others_CH replaces it.
TEST(OvxTaggerV7, LargeTextKeepsItsPlaceUnlessTheSceneIsOthersCH) {
  for (const char* scene : {"Sky", "Others_CH"}) {
    ScriptedV7<OvxTaggerV7> t;
    t.s.rois = {roi("text", kText30, 0.7f), roi("person", kPerson90)};
    t.s.scene_v7 = flags({tag(scene, 0.9f)}, 0, 0);
    std::vector<Entity> out = t.get_tags(frame());
    // Text is always frame-level here, so the scene is consulted.
    EXPECT_EQ(t.s.scene_calls, 1);
    EXPECT_EQ(names(out), std::vector<std::string>{std::string(scene) == "Sky" ? "Text" : "Others_CH"});
  }
}

TEST(OvxTaggerV8, DecidesAsVersion7AndLogsUnderItsOwnName) {
  sd_test::LogCapture log;
  ScriptedV7<OvxTaggerV7> v7;
  ScriptedV7<OvxTaggerV8> v8;
  // The two taggers are different types, but both scripts are plain Script objects, so a loop over
  // pointers can give them identical input.
  for (auto* s : {&v7.s, &v8.s}) {
    s->rois = {roi("text_invalid", Rectangle(0, 0, 99, 4))};
    s->roi_v7 = flags({tag("Dog", 0.3f)}, 1, 0);
    s->scene_v7 = flags({tag("Sky", 0.9f)}, 0, 0);
  }
  // Both calls must come before the log is counted, since they produce the lines compared below.
  EXPECT_EQ(names(v7.get_tags(frame())), names(v8.get_tags(frame())));
  int v7_lines = 0, v8_lines = 0;
  for (const auto& l : log.lines()) {
    // rfind with position 0 can match only at the start of the message, so it works as a prefix
    // test.
    if (l.message.rfind("ovx_tagger_v7: ", 0) == 0) ++v7_lines;
    if (l.message.rfind("ovx_tagger_v8: ", 0) == 0) ++v8_lines;
  }
  // Without this check the equality below would also hold if neither version logged anything.
  EXPECT_GT(v7_lines, 0);
  EXPECT_EQ(v7_lines, v8_lines);
  EXPECT_TRUE(log.has("QK Debug In get_tags is_scene_text_detected=[1]\n"));
}

template <class T>
class FrameTaggers : public testing::Test {};
using FrameTypes = testing::Types<OvxTaggerV6Frame, OvxTaggerV7Frame, OvxTaggerV8Frame>;
// Each TYPED_TEST of this suite runs once for every type in FrameTypes, so a rule written below
// has to hold for all three frame taggers.
TYPED_TEST_SUITE(FrameTaggers, FrameTypes);

// The dog fills the whole frame and is still ignored, because only the person label counts. A
// person of 4 % leaves the decision to the scene; one of 5 % is enough to replace it.
TYPED_TEST(FrameTaggers, LargePersonOrTheScene) {
  Scripted<TypeParam> t;
  t.s.scene_tags = {tag("Sky", 0.5f)};
  t.s.rois = {roi("dog", Rectangle(0, 0, 99, 99)), roi("person", Rectangle(0, 0, 99, 3), 0.8f)};  // 4 %
  EXPECT_EQ(names(t.get_tags(frame())), std::vector<std::string>{"Sky"});
  t.s.rois.push_back(roi("person", Rectangle(0, 0, 99, 4), 0.6f));  // 5 %
  // Larger and more confident than the 5 % person but later in the list, so it shows that detector
  // order decides, not area or score.
  t.s.rois.push_back(roi("person", Rectangle(0, 0, 99, 99), 0.9f));
  std::vector<Entity> out = t.get_tags(frame());
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].display_string, "Person");
  EXPECT_EQ(out[0].scene_category, iudl::SCENE_PERSON);
  EXPECT_FLOAT_EQ(out[0].score, 0.6f);  // the first large person wins
  // The person's right edge is 99, so a 0 here shows that its box is not copied into the tag.
  EXPECT_EQ(out[0].box.right, 0);
}

// An image without pixels has no area to compare a box with. The person must not be reported, and
// with an empty scene script the result is empty too.
TYPED_TEST(FrameTaggers, EmptyFrameGivesTheScene) {
  Scripted<TypeParam> t;
  t.s.rois = {roi("person", Rectangle(0, 0, 9, 9))};
  t.s.scene_tags = {};
  EXPECT_TRUE(t.get_tags(cv::Mat()).empty());
}
