// Decision rules of the tagger generations that override get_tags, and the components each tagger
// class plugs in. The pipeline steps the decisions build on are scripted, so each case shows one rule
// on its own.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "support/log_capture.h"
#include "tagger/classifier/base_classifier.h"
#include "tagger/classifier/base_classifier_with_textinvalid.h"
#include "tagger/classifier/decorator/classifier_with_center_crop.h"
#include "tagger/classifier/decorator/classifier_with_compare_feature.h"
#include "tagger/classifier/decorator/classifier_with_flip.h"
#include "tagger/classifier/decorator/classifier_with_flip_with_textinvalid.h"
#include "tagger/classifier/decorator/classifier_with_verified_top_crop.h"
#include "tagger/classifier/decorator/classifier_with_verified_top_crop_with_textinvalid.h"
#include "tagger/detector/base_detector.h"
#include "tagger/filterer/image_tag/BinaryTagFilterer.h"
#include "tagger/filterer/image_tag/FGConstrainedImageTagFilterer.h"
#include "tagger/filterer/roi/PersonTypeConstrainedROIFilterer.h"
#include "tagger/filterer/roi/PersonTypeConstrainedROIFiltererWithTextInvalid.h"
#include "tagger/filterer/roi/PersonVerifiedROIFilterer.h"
#include "tagger/filterer/roi/TypeConstrainedROIFilterer.h"
#include "tagger/filterer/roi_tag/PeoplePersonVerifiedROITagFilterer.h"
#include "tagger/filterer/roi_tag/PersonVerifiedROITagFilterer.h"
#include "tagger/filterer/roi_tag/TextPeoplePersonVerifiedROITagFilterer.h"
#include "tagger/tag_mapper/DefaultMapper.h"
#include "tagger/tag_mapper/DefaultROITagMapper.h"
#include "tagger/tag_mapper/SuppressionConstrainedMapper.h"
#include "tagger/tag_mapper/UnsuppressedMapper.h"
#include "tagger/versions/ovx_tagger_v2.h"
#include "tagger/versions/ovx_tagger_v3.h"
#include "tagger/versions/ovx_tagger_v4.h"
#include "tagger/versions/ovx_tagger_v5.h"
#include "tagger/versions/ovx_tagger_v5_video.h"
#include "tagger/versions/ovx_tagger_v6.h"
#include "tagger/versions/ovx_tagger_v6_frame.h"
#include "tagger/versions/ovx_tagger_v7.h"
#include "tagger/versions/ovx_tagger_v7_frame.h"
#include "tagger/versions/ovx_tagger_v8.h"
#include "tagger/versions/ovx_tagger_v8_frame.h"
#include "tagger/versions/ovx_tagger_verifier.h"
#include "taxonomy/data/data_factory.h"
#include "taxonomy/data_handler.h"
#include "utils/debug_stdout.h"

namespace {

// A fresh store on each call, with one display tag and one baseline row that maps to it. The
// scripted taggers need it for construction; most tag names in the cases, such as Sky or Vehicle,
// have no row here, so those cases do not lean on the tables.
std::shared_ptr<DataHandler> tiny_store() {
  return std::make_shared<DataHandler>(nlohmann::json::parse(R"({
    "display": [{"tag_name": "Food", "tag_id": 0, "threshold": 0.5, "type": "FG", "cluster": "Food", "priority_index": 1}],
    "baseline": [{"tag_name": "dish", "tag_id": 0, "suppress_th": 0, "display_tag": "Food", "add_display_tags": []}]
  })"));
}

// A 100 x 100 frame: 1 % of it is 100 pixels.
cv::Mat frame() { return cv::Mat(100, 100, CV_8UC3, cv::Scalar(0, 0, 0)); }

// A detector result: only the label, the detection score and the box are filled in. The tag name
// and tag score stay as the default Entity has them, which is why the cases compare tags made by
// tag() and not these.
Entity roi(const std::string& label, Rectangle box, float score = 0.9f) {
  Entity e;
  e.object_label = label;
  e.object_score = score;
  e.box = box;
  return e;
}

// A classified tag. Box edges are inclusive, so the default box covers one pixel, 0.01 % of the
// frame, and falls below the share limits the cases probe. A case about size has to pass a box of
// its own.
Entity tag(const std::string& name, float score, Rectangle box = Rectangle(0, 0, 0, 0)) {
  Entity e(name);
  e.score = score;
  e.box = box;
  return e;
}

// Keeps the order of the tags, so comparing the result with a list checks order and length as well
// as the names; an empty result compares equal to an empty list.
std::vector<std::string> names(const std::vector<Entity>& v) {
  std::vector<std::string> out;
  for (const Entity& e : v) out.push_back(e.display_string);
  return out;
}

// Scripted pipeline steps: what the detector saw, what the region and scene branches answer.
struct Script {
  // The plain lists feed the steps that return entities, the two TextInvalidTags feed the version
  // 7 steps. A tagger driven through one set does not see the other, so a case has to fill the set
  // its tagger reads.
  std::vector<Entity> rois;
  std::vector<Entity> roi_tags;
  std::vector<Entity> scene_tags;
  TextInvalidTags roi_v7;
  TextInvalidTags scene_v7;
  // Both counters go up whether the plain or the version 7 step is called. They show that a branch
  // was skipped, which the returned tags alone cannot always tell.
  int roi_calls = 0;
  int scene_calls = 0;
};

// Derives from the tagger under test and overrides its pipeline steps, so get_tags runs the real
// decision code on scripted answers. This works because the steps are virtual; a step that stopped
// being virtual would fail to compile here because of the override keyword.
template <class Tagger>
struct Scripted : Tagger {
  Script s;
  // The first two constructor arguments are null because the scripted steps answer in place of the
  // detector and the classifiers. A test that reaches a step which is not overridden here would
  // run the real one on top of those nulls.
  Scripted() : Tagger(nullptr, nullptr, tiny_store()) {}
  // The base depends on the template parameter, so the call needs this-> for the name to be looked
  // up when the template is instantiated.
  void mode(WorkingMode m) { this->set_working_mode(m); }
  std::vector<Entity> get_unfiltered_rois(FrameImage) override { return s.rois; }
  std::vector<Entity> get_rois(FrameImage) override { return s.rois; }
  // Hands the regions through unchanged, so the tagger's region filter has no part in these cases.
  std::vector<Entity> get_filtered_rois(std::vector<Entity> rois, FrameImage) override { return rois; }
  std::vector<Entity> get_roi_tags(FrameImage, std::vector<Entity>) override {
    ++s.roi_calls;
    return s.roi_tags;
  }
  std::vector<Entity> get_scene_tags(FrameImage) override {
    ++s.scene_calls;
    return s.scene_tags;
  }
};

// Adds the steps that return flags together with the tags. Taggers without these steps cannot be
// used with it, since the overrides would have nothing to override; they take Scripted directly.
template <class Tagger>
struct ScriptedV7 : Scripted<Tagger> {
  TextInvalidTags get_roi_tags_v7(FrameImage, std::vector<Entity>) override {
    ++this->s.roi_calls;
    return this->s.roi_v7;
  }
  TextInvalidTags get_scene_tags_v7(FrameImage) override {
    ++this->s.scene_calls;
    return this->s.scene_v7;
  }
};

// Bundles tags with the two text-invalid flags, in the order seen, confident. The cases pass 0 or
// 1, so flags(x, 1, 0) reads as "seen, but not confidently".
TextInvalidTags flags(std::vector<Entity> tags, int seen, int confident) {
  TextInvalidTags t;
  t.tags = std::move(tags);
  t.text_invalid_seen = seen;
  t.text_invalid_confident = confident;
  return t;
}

// A text box over rows 0..29 (30 % of the frame) and a person box 90 % inside it.
const Rectangle kText30(0, 0, 99, 29);
// Ten by ten pixels over rows 21 to 30. Rows 21 to 29 lie in the text box, so 90 of the 100 pixels
// are inside.
const Rectangle kPerson90(0, 21, 9, 30);

}  // namespace

// One tagger serves all the cases because the method gets its regions as an argument and the
// script is left empty.
TEST(HeadOrPersonInText, CandidateNeedsLargeTextAndMostOfThePersonInside) {
  Scripted<OvxTaggerV6> t;
  struct Case {
    const char* what;
    std::vector<Entity> rois;
    bool found;
  };
  // Each negative case breaks one condition only. In the 20 % case the text covers 20 rows, 2000
  // of 10000 pixels, while the person lies wholly inside, so only the size rule can reject it. The
  // two share cases move a ten-row person down: rows 22 to 31 leave 8 of 10 rows inside, rows 23
  // to 32 leave 7.
  const Case cases[] = {
      {"30 % text, person 90 % inside", {roi("text", kText30, 0.7f), roi("person", kPerson90)}, true},
      {"head counts as well", {roi("text", kText30), roi("head", kPerson90)}, true},
      {"exactly 20 % is not larger",
       {roi("text", Rectangle(0, 0, 99, 19)), roi("person", Rectangle(0, 0, 9, 9))},
       false},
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
  // The text boxes cover 25 %, 30 % and 30 %. Their scores differ only to tell them apart: the
  // bottom edge rules out the first box, but the two equal ones can be distinguished by score
  // alone. A comparison with >= in place of > would pick 0.3.
  std::vector<Entity> rois = {roi("text", Rectangle(0, 0, 99, 24), 0.1f), roi("text", kText30, 0.2f),
                              roi("text", Rectangle(0, 0, 99, 29), 0.3f), roi("person", Rectangle(0, 0, 9, 9))};
  HeadOrPersonInText h = t.head_or_person_in_text(rois, frame());
  ASSERT_TRUE(h.found);
  EXPECT_EQ(h.text_entity.box.bottom, 29);
  EXPECT_FLOAT_EQ(h.text_entity.object_score, 0.2f);  // equal areas keep the earlier box
}

TEST(OvxTaggerV6, TextCandidateIsReportedWithoutClassifyingRegions) {
  // The capture has to exist before get_tags runs, since it is what the last expectation searches.
  sd_test::LogCapture log;
  Scripted<OvxTaggerV6> t;
  t.s.rois = {roi("text", kText30, 0.7f), roi("person", kPerson90)};
  // A bait: if the scene were consulted and allowed to win, Sky would show up in the result.
  t.s.scene_tags = {tag("Sky", 0.9f)};
  std::vector<Entity> out = t.get_tags(frame());
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].display_string, "Text");
  EXPECT_EQ(out[0].object_label, "Text");
  EXPECT_EQ(out[0].scene_category, iudl::SCENE_TEXT);
  // Both scores are taken from the text box's detection score. The threshold of 0.3 is the
  // tagger's own, as the store has no row for Text.
  EXPECT_FLOAT_EQ(out[0].score, 0.7f);
  EXPECT_FLOAT_EQ(out[0].object_score, 0.7f);
  EXPECT_FLOAT_EQ(out[0].threshold, 0.3f);
  EXPECT_EQ(out[0].box.bottom, 29);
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
  // With inclusive edges a full-width box down to row n covers n + 1 percent. Vehicle over rows 0
  // to 3 is 4 % and gives way, over rows 0 to 5 it is 6 % and stays. Animal at exactly 5 % and
  // Text at exactly 25 % still give way, so the limit itself belongs to the frame-level side.
  // Scores play no part: Sky wins at 0.5 against 0.6.
  const Case cases[] = {
      {"Tree_Green replaced in mode 0", ROI_AND_SCENE, {tag("Tree_Green", 0.6f)}, {tag("Sky", 0.5f)}, {"Sky"}},
      {"Tree_Green kept in mode 1", ROI_ONLY, {tag("Tree_Green", 0.6f)}, {tag("Sky", 0.5f)}, {"Tree_Green"}},
      {"empty scene keeps the region result", ROI_AND_SCENE, {tag("HomeIndoor", 0.6f)}, {}, {"HomeIndoor"}},
      {"Vehicle of 4 % is frame-level",
       ROI_AND_SCENE,
       {tag("Vehicle", 0.6f, Rectangle(0, 0, 99, 3))},
       {tag("Sky", 0.5f)},
       {"Sky"}},
      {"Vehicle of 6 % is kept",
       ROI_AND_SCENE,
       {tag("Vehicle", 0.6f, Rectangle(0, 0, 99, 5))},
       {tag("Sky", 0.5f)},
       {"Vehicle"}},
      {"Animal of exactly 5 % is frame-level",
       ROI_AND_SCENE,
       {tag("Animal", 0.6f, Rectangle(0, 0, 99, 4))},
       {tag("Sky", 0.5f)},
       {"Sky"}},
      {"Text of 25 % is frame-level",
       ROI_AND_SCENE,
       {tag("Text", 0.6f, Rectangle(0, 0, 99, 24))},
       {tag("Sky", 0.5f)},
       {"Sky"}},
      {"Text of 26 % is kept",
       ROI_AND_SCENE,
       {tag("Text", 0.6f, Rectangle(0, 0, 99, 25))},
       {tag("Sky", 0.5f)},
       {"Text"}},
      {"Food is never frame-level", ROI_AND_SCENE, {tag("Food", 0.6f)}, {tag("Sky", 0.5f)}, {"Food"}},
      {"no region result: scene", ROI_AND_SCENE, {}, {tag("Sky", 0.5f), tag("Beach", 0.4f)}, {"Sky", "Beach"}},
      {"mode 2 never runs the regions", SCENE_ONLY, {tag("Food", 0.6f)}, {tag("Sky", 0.5f)}, {"Sky"}},
  };
  for (const Case& c : cases) {
    // A new tagger for each case, so that the working mode and the call counters do not carry
    // over. No regions are scripted, which keeps the text candidate rule out of the way.
    Scripted<OvxTaggerV6> t;
    t.mode(c.mode);
    t.s.roi_tags = c.roi_tags;
    t.s.scene_tags = c.scene;
    EXPECT_EQ(names(t.get_tags(frame())), c.expected) << c.what;
    // The names already rule out Food as the answer; the counter adds that the region step was not
    // even run, so its cost is not paid in this mode.
    if (c.mode == SCENE_ONLY) {
      EXPECT_EQ(t.s.roi_calls, 0) << c.what;
    }
  }
}

TEST(OvxTaggerV6, WritesTheUnfilteredCountOnlyWhenAsked) {
  Scripted<OvxTaggerV6> t;
  t.s.rois = {roi("dog", kPerson90), roi("cat", kPerson90)};
  // Capturing starts before the switch is turned on, so the first byte written is already caught.
  // The switch belongs to no tagger object, so it has to be turned off again or later tests would
  // print too.
  testing::internal::CaptureStdout();
  kav_debug::set_stdout_enabled(true);
  t.get_tags(frame());
  kav_debug::set_stdout_enabled(false);
  // Two regions without a text box among them, so the count is the number of scripted regions. The
  // comparison is exact, so any other output would fail it.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "unfil roi size 2\n");
}

TEST(OvxTaggerV7, SceneTextDetection) {
  Scripted<OvxTaggerV7> t;
  struct Case {
    const char* what;
    std::vector<Entity> rois;
    bool expected;
  };
  // The areas of the invalid boxes are added up: 200 + 100 pixels reach 3 %, though neither box
  // does alone, while 90 + 200 stop at 2.9 %. In the veto cases the invalid text covers 10 %, well
  // over the limit, so only the text box decides: 50 rows are half the frame and veto, 49 rows do
  // not.
  const Case cases[] = {
      {"invalid text totalling 3 %",
       {roi("text_invalid", Rectangle(0, 0, 99, 1)), roi("text_invalid", Rectangle(0, 0, 99, 0))},
       true},
      {"2.9 % is not enough",
       {roi("text_invalid", Rectangle(0, 0, 89, 0)), roi("text_invalid", Rectangle(0, 0, 99, 1))},
       false},
      {"a text box of half the frame vetoes",
       {roi("text_invalid", Rectangle(0, 0, 99, 9)), roi("text", Rectangle(0, 0, 99, 49))},
       false},
      {"a smaller text box does not",
       {roi("text_invalid", Rectangle(0, 0, 99, 9)), roi("text", Rectangle(0, 0, 99, 48))},
       true},
      {"nothing", {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(t.scene_text_detected(c.rois, frame()), c.expected) << c.what;
}

// Walks through the order of the rules: exempt names first, then the confident flag, then the
// rules that need a weak score or scene text. The same flags have different effects on the region
// branch and on the scene branch.
TEST(OvxTaggerV7, TextInvalidDecisions) {
  // Rows 0 to 4 make 500 pixels, above the 3 % that scene text detection asks for.
  const std::vector<Entity> invalid_text = {roi("text_invalid", Rectangle(0, 0, 99, 4))};  // 5 %
  struct Case {
    const char* what;
    WorkingMode mode;
    std::vector<Entity> rois;
    TextInvalidTags roi;
    TextInvalidTags scene;
    std::vector<std::string> expected;
  };
  // A confident flag overrules even a Dog at 0.9, but not Food. A flag that is merely seen needs a
  // weak score, and on the region branch scene text too: Dog at 0.3 stays without it and turns
  // into TextInvalid with it. The scene branch does without scene text: Sky at 0.35 is replaced,
  // at 0.45 it stays, so its limit lies between the two. Empty results become TextInvalid only if
  // there is scene text.
  const Case cases[] = {
      {"Food is exempt from the confident flag",
       ROI_AND_SCENE,
       {},
       flags({tag("Food", 0.3f)}, 1, 1),
       flags({tag("Sky", 0.9f)}, 0, 0),
       {"Food"}},
      {"confident flag on a region tag",
       ROI_AND_SCENE,
       {},
       flags({tag("Dog", 0.9f)}, 1, 1),
       flags({tag("Sky", 0.9f)}, 0, 0),
       {"TextInvalid"}},
      {"Others with scene text",
       ROI_AND_SCENE,
       invalid_text,
       flags({tag("Others", 0.2f)}, 0, 0),
       flags({tag("Sky", 0.9f)}, 0, 0),
       {"TextInvalid"}},
      {"seen and weak, but no scene text",
       ROI_AND_SCENE,
       {},
       flags({tag("Dog", 0.3f)}, 1, 0),
       flags({tag("Sky", 0.9f)}, 0, 0),
       {"Dog"}},
      {"seen and weak with scene text",
       ROI_AND_SCENE,
       invalid_text,
       flags({tag("Dog", 0.3f)}, 1, 0),
       flags({tag("Sky", 0.9f)}, 0, 0),
       {"TextInvalid"}},
      {"mode 2, no flags", SCENE_ONLY, {}, {}, flags({tag("Sky", 0.5f)}, 0, 0), {"Sky"}},
      {"mode 2, seen and weak scene", SCENE_ONLY, {}, {}, flags({tag("Sky", 0.35f)}, 1, 0), {"TextInvalid"}},
      {"mode 2, seen and strong scene", SCENE_ONLY, {}, {}, flags({tag("Sky", 0.45f)}, 1, 0), {"Sky"}},
      {"Others_CH is exempt in the scene", SCENE_ONLY, {}, {}, flags({tag("Others_CH", 0.1f)}, 1, 1), {"Others_CH"}},
      {"empty scene with scene text", ROI_AND_SCENE, invalid_text, flags({}, 0, 0), flags({}, 0, 0), {"TextInvalid"}},
      {"empty everywhere", ROI_AND_SCENE, {}, flags({}, 0, 0), flags({}, 0, 0), {}},
      {"frame-level region tag replaced",
       ROI_AND_SCENE,
       {},
       flags({tag("Tree", 0.8f)}, 0, 0),
       flags({tag("Sky", 0.5f)}, 0, 0),
       {"Sky"}},
  };
  for (const Case& c : cases) {
    ScriptedV7<OvxTaggerV7> t;
    t.mode(c.mode);
    t.s.rois = c.rois;
    t.s.roi_v7 = c.roi;
    t.s.scene_v7 = c.scene;
    std::vector<Entity> out = t.get_tags(frame());
    EXPECT_EQ(names(out), c.expected) << c.what;
    // TextInvalid is an answer the tagger makes itself: it carries the full score of 1 and no
    // scene category, whatever the replaced tag had. Dog at 0.3, for instance, does not pass its
    // score on.
    if (!out.empty() && out[0].display_string == "TextInvalid") {
      EXPECT_FLOAT_EQ(out[0].score, 1.0f) << c.what;
      EXPECT_EQ(out[0].scene_category, iudl::SCENE_NONE) << c.what;
    }
  }
}

TEST(OvxTaggerV7, LargeTextKeepsItsPlaceUnlessTheSceneIsOthersCH) {
  // Both scenes score 0.9 against the text box's 0.7, so the score cannot explain why Sky loses
  // and Others_CH wins; the name does.
  for (const char* scene : {"Sky", "Others_CH"}) {
    ScriptedV7<OvxTaggerV7> t;
    t.s.rois = {roi("text", kText30, 0.7f), roi("person", kPerson90)};
    t.s.scene_v7 = flags({tag(scene, 0.9f)}, 0, 0);
    std::vector<Entity> out = t.get_tags(frame());
    // Text is always frame-level here, so the scene is consulted.
    EXPECT_EQ(t.s.scene_calls, 1);
    // The loop variable is a C string, so it is turned into a std::string first; comparing it
    // directly would compare addresses.
    EXPECT_EQ(names(out), std::vector<std::string>{std::string(scene) == "Sky" ? "Text" : "Others_CH"});
  }
}

TEST(OvxTaggerV8, DecidesAsVersion7AndLogsUnderItsOwnName) {
  sd_test::LogCapture log;
  ScriptedV7<OvxTaggerV7> v7;
  ScriptedV7<OvxTaggerV8> v8;
  // Script is not a template, so both taggers hold the same type and one loop can give them
  // identical input. With 5 % invalid text and a seen, weak Dog, both have to go through the
  // region rule.
  for (auto* s : {&v7.s, &v8.s}) {
    s->rois = {roi("text_invalid", Rectangle(0, 0, 99, 4))};
    s->roi_v7 = flags({tag("Dog", 0.3f)}, 1, 0);
    s->scene_v7 = flags({tag("Sky", 0.9f)}, 0, 0);
  }
  // Both run under the one capture. Their order does not matter, because the lines are told apart
  // by prefix afterwards.
  EXPECT_EQ(names(v7.get_tags(frame())), names(v8.get_tags(frame())));
  int v7_lines = 0, v8_lines = 0;
  for (const auto& l : log.lines()) {
    // rfind with position 0 can match at the start of the message only, so this is a prefix test
    // and a name further inside a line is not counted.
    if (l.message.rfind("ovx_tagger_v7: ", 0) == 0) ++v7_lines;
    if (l.message.rfind("ovx_tagger_v8: ", 0) == 0) ++v8_lines;
  }
  // Without this check the equality below would also hold if neither version logged anything.
  EXPECT_GT(v7_lines, 0);
  EXPECT_EQ(v7_lines, v8_lines);
  EXPECT_TRUE(log.has("QK Debug In get_tags is_scene_text_detected=[1]\n"));
}

// An empty fixture: it only carries the type list, so that each test below runs once per frame
// tagger.
template <class T>
class FrameTaggers : public testing::Test {};
using FrameTypes = testing::Types<OvxTaggerV6Frame, OvxTaggerV7Frame, OvxTaggerV8Frame>;
TYPED_TEST_SUITE(FrameTaggers, FrameTypes);

TYPED_TEST(FrameTaggers, LargePersonOrTheScene) {
  Scripted<TypeParam> t;
  t.s.scene_tags = {tag("Sky", 0.5f)};
  // Two near misses: the dog fills the frame but has the wrong label, and the person covers four
  // rows, 4 %. The scene has to answer.
  t.s.rois = {roi("dog", Rectangle(0, 0, 99, 99)), roi("person", Rectangle(0, 0, 99, 3), 0.8f)};  // 4 %
  EXPECT_EQ(names(t.get_tags(frame())), std::vector<std::string>{"Sky"});
  // The regions are appended, so the 4 % person still comes first and has to be passed over. Of
  // the two that qualify, the later one is larger and scores 0.9, yet the 5 % one is expected:
  // position counts, not size or score.
  t.s.rois.push_back(roi("person", Rectangle(0, 0, 99, 4), 0.6f));  // 5 %
  t.s.rois.push_back(roi("person", Rectangle(0, 0, 99, 99), 0.9f));
  std::vector<Entity> out = t.get_tags(frame());
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].display_string, "Person");
  EXPECT_EQ(out[0].scene_category, iudl::SCENE_PERSON);
  EXPECT_FLOAT_EQ(out[0].score, 0.6f);  // the first large person wins
  // The person's box reaches column 99, so a right edge of 0 shows that the region's box is not
  // carried into the result.
  EXPECT_EQ(out[0].box.right, 0);
}

TYPED_TEST(FrameTaggers, EmptyFrameGivesTheScene) {
  Scripted<TypeParam> t;
  t.s.rois = {roi("person", Rectangle(0, 0, 9, 9))};
  t.s.scene_tags = {};
  // An empty image has no area to measure a share against, so the person must not be reported. The
  // scene is scripted empty as well, which makes an empty result the one right answer.
  EXPECT_TRUE(t.get_tags(cv::Mat()).empty());
}

// ---------------------------------------------------------------------------------------------
// What each tagger class plugs into the pipeline, slot by slot, with the decorator chains of its
// classifiers and the verified top-crop classes it hands on.

namespace {

// The slots are protected: only the pipeline steps use them.
struct Slots : BaseTagger_with_textinvalid {
  // Naming a protected member through the derived class satisfies the access check, while the
  // resulting pointer to member has the type of the class that declares it. It can therefore be
  // applied to any BaseTagger, and no Slots object is needed. Written as &BaseTagger::roi_detector
  // it would not compile. The accessors return copies of the shared pointers, so the component
  // stays alive while a test holds one.
  static std::shared_ptr<IDetector> detector(BaseTagger& t) { return t.*(&Slots::roi_detector); }
  static std::shared_ptr<IROIFilterer> roi_filter(BaseTagger& t) { return t.*(&Slots::roi_filterer); }
  static std::shared_ptr<IClassifier> roi_cls(BaseTagger& t) { return t.*(&Slots::roi_classifier); }
  static std::shared_ptr<IROITagMapper> roi_mapper(BaseTagger& t) { return t.*(&Slots::roi_tag_mapper); }
  static std::shared_ptr<IROITagFilterer> roi_tag_filter(BaseTagger& t) { return t.*(&Slots::roi_tag_filterer); }
  static std::shared_ptr<IClassifier> image_cls(BaseTagger& t) { return t.*(&Slots::image_classifier); }
  static std::shared_ptr<ITagMapper> image_mapper(BaseTagger& t) { return t.*(&Slots::image_tag_mapper); }
  static std::shared_ptr<IImageTagFilterer> image_filter(BaseTagger& t) { return t.*(&Slots::image_tag_filterer); }
  // This slot belongs to the text-invalid base, hence the narrower parameter. Callers have to cast
  // down to it first.
  static std::shared_ptr<BaseClassifier_with_textinvalid> textinvalid(BaseTagger_with_textinvalid& t) {
    return t.*(&Slots::textinvalid_classifier);
  }
};
// The same access technique for the classifier that a decorator wraps.
struct Inner : ClassifierDecorator {
  static std::shared_ptr<IClassifier> of(ClassifierDecorator& d) { return d.*(&Inner::wrapped); }
};
// A separate helper is needed because the text-invalid decorators form their own family, whose
// wrapped pointer has a different type.
struct InnerTI : ClassifierDecorator_with_textinvalid {
  static std::shared_ptr<BaseClassifier_with_textinvalid> of(ClassifierDecorator_with_textinvalid& d) {
    return d.*(&InnerTI::wrapped);
  }
};
struct Verified : ClassifierWithVerifiedTopCrop {
  static std::vector<int> of(ClassifierWithVerifiedTopCrop& c) { return c.*(&Verified::verified_classes); }
};
struct VerifiedTI : ClassifierWithVerifiedTopCrop_with_textinvalid {
  static std::vector<int> of(ClassifierWithVerifiedTopCrop_with_textinvalid& c) {
    return c.*(&VerifiedTI::verified_classes);
  }
};

// Baseline rows chosen so that the verified classes' order (partial sky, Skyscraper, City) differs
// from the id order and from the display order.
std::shared_ptr<DataHandler> city_store() {
  // City comes first in the display table and has two baseline rows, street and plaza, with tower
  // between them. A lookup that follows ids or display rows, or that stops at the first City row,
  // would therefore give a different list.
  return std::make_shared<DataHandler>(nlohmann::json::parse(R"({
    "display": [
      {"tag_name": "City", "tag_id": 0, "threshold": 0.5, "type": "BG"},
      {"tag_name": "Skyscraper", "tag_id": 1, "threshold": 0.5, "type": "BG"},
      {"tag_name": "Sky", "tag_id": 2, "threshold": 0.5, "type": "BG"}],
    "baseline": [
      {"tag_name": "street", "tag_id": 0, "suppress_th": 0, "display_tag": "City", "add_display_tags": []},
      {"tag_name": "tower", "tag_id": 1, "suppress_th": 0, "display_tag": "Skyscraper", "add_display_tags": []},
      {"tag_name": "plaza", "tag_id": 2, "suppress_th": 0, "display_tag": "City", "add_display_tags": []},
      {"tag_name": "partial_sky", "tag_id": 3, "suppress_th": 0, "display_tag": "Sky", "add_display_tags": []}]
  })"));
}
// partial_sky is 3, the Skyscraper row tower is 1, and the City rows street and plaza are 0 and 2.
// Id order would give 0, 1, 2, 3 and display order 0, 2, 1, 3.
const std::vector<int> kVerifiedOrder = {3, 1, 0, 2};

using Chain = std::vector<std::type_index>;

// The classifier's decorators from the outside in, ending with the adapter; verified collects the
// classes of a verified top-crop decorator on the way; innermost is the adapter itself.
Chain chain_of(std::shared_ptr<IClassifier> c, std::vector<int>* verified, std::shared_ptr<IClassifier>* innermost) {
  // Starts with an empty chain. A null classifier skips the loop, so the result stays empty and
  // neither output is written; the callers pass in an empty vector and a null pointer for that
  // reason.
  Chain out;
  while (c) {
    // The classifier interface is polymorphic, so typeid of the object gives the class that was
    // really plugged in, not the interface.
    out.emplace_back(typeid(*c));
    *innermost = c;
    if (auto* v = dynamic_cast<ClassifierWithVerifiedTopCrop*>(c.get())) *verified = Verified::of(*v);
    if (auto* v = dynamic_cast<ClassifierWithVerifiedTopCrop_with_textinvalid*>(c.get()))
      *verified = VerifiedTI::of(*v);
    // Peels off one layer. The helper returns its own shared pointer to the wrapped classifier, so
    // c can be overwritten although the pointer d came from it. The two families are tried in turn
    // because a decorator of one cannot be read through the other's helper.
    if (auto* d = dynamic_cast<ClassifierDecorator*>(c.get())) {
      c = Inner::of(*d);
    } else if (auto* d = dynamic_cast<ClassifierDecorator_with_textinvalid*>(c.get())) {
      c = InnerTI::of(*d);
    } else {
      // Not a decorator, so this is the adapter. Without the break the loop would go on adding it
      // forever.
      break;
    }
  }
  return out;
}

template <class T>
std::type_index type() {
  return std::type_index(typeid(T));
}
// Stands for an empty slot. No object can have type void, so it cannot be mistaken for a real
// component.
const std::type_index kNone = type<void>();

template <class P>
std::type_index type_of(const std::shared_ptr<P>& p) {
  // An empty pointer must not be dereferenced, so it is answered before typeid looks at the
  // object.
  return p ? std::type_index(typeid(*p)) : kNone;
}

// One row of the expectation table. std::type_index has no default value, so a row has to name
// each slot, with kNone for an empty one; leaving one out does not compile.
struct Wiring {
  const char* name;
  // A factory and not a finished tagger, so that each case can hand in its own store and check
  // later that the components hold exactly that one.
  std::function<std::shared_ptr<BaseTagger>(std::shared_ptr<DataHandler>)> make;
  std::type_index detector;
  std::type_index roi_filter;
  Chain roi_cls;
  std::type_index roi_mapper;
  std::type_index roi_tag_filter;
  Chain image_cls;
  std::vector<int> verified;
  std::type_index image_mapper;
  std::type_index image_filter;
  bool thresholds;  // of the foreground-constrained image tag filterer
};

template <class T>
std::function<std::shared_ptr<BaseTagger>(std::shared_ptr<DataHandler>)> maker() {
  // Fits taggers built from two networks' worth of arguments and a store. The verifier takes one
  // argument fewer and therefore brings its own lambda in the table. The shared pointer to T
  // converts to the base type when std::function returns it.
  return [](std::shared_ptr<DataHandler> s) { return std::make_shared<T>(nullptr, nullptr, s); };
}

}  // namespace

TEST(TaggerWiring, EachClassPlugsInTheComponentsOfItsVersion) {
  // Chains are written from the outside in, as chain_of collects them. The order matters: the same
  // decorators nested the other way round would not match.
  const Chain base = {type<BaseClassifier>()};
  const Chain base_ti = {type<BaseClassifier_with_textinvalid>()};
  const Chain top_crop = {type<ClassifierWithVerifiedTopCrop>(), type<BaseClassifier>()};
  const Chain flip = {type<ClassifierWithFlip>(), type<ClassifierWithVerifiedTopCrop>(), type<BaseClassifier>()};
  const Chain compare = {type<ClassifierWithCompareFeature>(), type<ClassifierWithVerifiedTopCrop>(),
                         type<BaseClassifier>()};
  const Chain flip_ti = {type<ClassifierWithFlip_with_textinvalid>(),
                         type<ClassifierWithVerifiedTopCrop_with_textinvalid>(),
                         type<BaseClassifier_with_textinvalid>()};
  const auto det = type<BaseDetector>();
  const auto person_verified = type<PersonVerifiedROITagFilterer>();
  const auto people = type<PeoplePersonVerifiedROITagFilterer>();
  const auto text_people = type<TextPeoplePersonVerifiedROITagFilterer>();
  const auto suppression = type<SuppressionConstrainedMapper>();
  const auto def = type<DefaultMapper>();
  const auto fg = type<FGConstrainedImageTagFilterer>();
  const std::vector<int> none;
  // V2 and V3 are wired alike, and so are V7 and V8. Each frame tagger repeats the row of its full
  // version except for two entries: it has no region filter, and its image tag filterer does not
  // apply thresholds. V5 and V6 differ in the region filter alone. The verifier leaves the whole
  // region side empty.
  const Wiring cases[] = {
      {"V2", maker<OvxTaggerV2>(), det, type<PersonVerifiedROIFilterer>(), base, type<DefaultROITagMapper>(),
       person_verified, base, none, def, fg, true},
      {"V3", maker<OvxTaggerV3>(), det, type<PersonVerifiedROIFilterer>(), base, type<DefaultROITagMapper>(),
       person_verified, base, none, def, fg, true},
      {"V4", maker<OvxTaggerV4>(), det, type<TypeConstrainedROIFilterer>(), base, suppression, people, top_crop,
       kVerifiedOrder, def, fg, true},
      {"V5", maker<OvxTaggerV5>(), det, type<TypeConstrainedROIFilterer>(), base, suppression, text_people, flip,
       kVerifiedOrder, def, fg, true},
      {"V5Video", maker<OvxTaggerV5Video>(), det, type<TypeConstrainedROIFilterer>(), base, suppression, people,
       compare, kVerifiedOrder, def, fg, true},
      {"V6", maker<OvxTaggerV6>(), det, type<PersonTypeConstrainedROIFilterer>(), base, suppression, text_people, flip,
       kVerifiedOrder, def, fg, true},
      {"V7", maker<OvxTaggerV7>(), det, type<PersonTypeConstrainedROIFiltererWithTextInvalid>(), base_ti, suppression,
       text_people, flip_ti, kVerifiedOrder, def, fg, true},
      {"V8", maker<OvxTaggerV8>(), det, type<PersonTypeConstrainedROIFiltererWithTextInvalid>(), base_ti, suppression,
       text_people, flip_ti, kVerifiedOrder, def, fg, true},
      {"V6Frame", maker<OvxTaggerV6Frame>(), det, kNone, base, suppression, text_people, flip, kVerifiedOrder, def, fg,
       false},
      {"V7Frame", maker<OvxTaggerV7Frame>(), det, kNone, base_ti, suppression, text_people, flip_ti, kVerifiedOrder,
       def, fg, false},
      {"V8Frame", maker<OvxTaggerV8Frame>(), det, kNone, base_ti, suppression, text_people, flip_ti, kVerifiedOrder,
       def, fg, false},
      {"Verifier",
       [](std::shared_ptr<DataHandler> s) { return std::make_shared<OvxTaggerVerifier>(nullptr, s); },
       kNone,
       kNone,
       {},
       kNone,
       kNone,
       {type<ClassifierWithCenterCrop>(), type<BaseClassifier>()},
       none,
       type<UnsuppressedMapper>(),
       type<BinaryTagFilterer>(),
       false},
  };
  for (const Wiring& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store per case, so the pointer comparisons below can only succeed for the very object
    // given to this constructor and not for one with equal contents.
    const std::shared_ptr<DataHandler> store = city_store();
    std::shared_ptr<BaseTagger> t = c.make(store);
    EXPECT_EQ(type_of(Slots::detector(*t)), c.detector);
    EXPECT_EQ(type_of(Slots::roi_filter(*t)), c.roi_filter);
    // chain_of needs somewhere to put verified classes; for the region chain they are not
    // compared, since no row expects a top-crop decorator there.
    std::vector<int> unused;
    std::shared_ptr<IClassifier> roi_adapter;
    EXPECT_EQ(chain_of(Slots::roi_cls(*t), &unused, &roi_adapter), c.roi_cls);
    EXPECT_EQ(type_of(Slots::roi_mapper(*t)), c.roi_mapper);
    EXPECT_EQ(type_of(Slots::roi_tag_filter(*t)), c.roi_tag_filter);
    std::vector<int> verified;
    std::shared_ptr<IClassifier> image_adapter;
    EXPECT_EQ(chain_of(Slots::image_cls(*t), &verified, &image_adapter), c.image_cls);
    EXPECT_EQ(verified, c.verified);
    // The two branches get adapters of their own over the one network.
    if (roi_adapter) {
      // The adapters are compared, not the outer classifiers: two different decorators around one
      // shared adapter would look distinct from outside. A tagger without a region classifier has
      // nothing to compare.
      EXPECT_NE(roi_adapter, image_adapter);
    }
    EXPECT_EQ(type_of(Slots::image_mapper(*t)), c.image_mapper);
    EXPECT_EQ(type_of(Slots::image_filter(*t)), c.image_filter);

    // Every component that reads the taxonomy reads the store given to the constructor.
    if (auto m = Slots::roi_mapper(*t)) {
      EXPECT_EQ(m->data_handler, store);
    }
    if (auto f = Slots::roi_tag_filter(*t)) {
      EXPECT_EQ(f->data_handler, store);
    }
    // Asserted because the next line dereferences the pointer. Unlike the region slots, this one
    // has to be filled in each row. A failure here ends the whole test, so the rows after it are
    // not checked.
    ASSERT_TRUE(Slots::image_mapper(*t));
    EXPECT_EQ(Slots::image_mapper(*t)->data_handler, store);
    ASSERT_TRUE(Slots::image_filter(*t));
    EXPECT_EQ(Slots::image_filter(*t)->data_handler, store);

    // The threshold setting exists only on this filterer. The verifier's row holds false merely to
    // fill the field, as its filterer fails the cast.
    if (auto* f = dynamic_cast<FGConstrainedImageTagFilterer*>(Slots::image_filter(*t).get())) {
      EXPECT_EQ(f->apply_threshold, c.thresholds);
    }
    if (auto* f = dynamic_cast<BinaryTagFilterer*>(Slots::image_filter(*t).get())) {
      EXPECT_EQ(f->tag, "CH");
    }
    // The text-invalid generations keep their image classifier in both of their fields.
    if (auto* ti = dynamic_cast<BaseTagger_with_textinvalid*>(t.get())) {
      // Both sides are brought to the same interface and compared by address. A second chain built
      // in the same way would fail, as it would let the two fields drift apart when one is
      // replaced.
      EXPECT_EQ(std::static_pointer_cast<IClassifier>(Slots::textinvalid(*ti)), Slots::image_cls(*t));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Texts the version 7 decisions leave behind: log lines (with their line feeds) and the two
// standard-output traces, and which rule answered.

namespace {

// Returns all that run writes to standard output. The switch is on only while run executes, so the
// trace texts appear here and not in the output of other tests.
std::string captured_stdout_of(const std::function<void()>& run) {
  testing::internal::CaptureStdout();
  kav_debug::set_stdout_enabled(true);
  run();
  kav_debug::set_stdout_enabled(false);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(OvxTaggerV7, LogAndStandardOutputTexts) {
  const std::vector<Entity> invalid_text = {roi("text_invalid", Rectangle(0, 0, 99, 4))};  // 5 %
  struct Case {
    const char* what;
    WorkingMode mode;
    std::vector<Entity> rois;
    TextInvalidTags roi;
    TextInvalidTags scene;
    std::vector<std::string> logs;  // expected among the lines
    std::vector<std::string> absent;
    std::string out;
    std::vector<std::string> expected;
  };
  // The score is printed with six decimals, which hides that 0.3f is not exactly 0.3 once widened.
  const std::string region_dog =
      "QK Debug In basetagger 1 with text invalid tagged_entities[0].display_tag = [Dog], score=[0.300000], "
      "is_scene_text_detected=[1]\n";
  const std::string scene_sky =
      "QK Debug In basetagger 2 with text invalid scene_entities[0].display_tag = [Sky], tag score=[0.500000], "
      "is_scene_text_detected=[0]\n";
  // The log lists are checked line by line and may be incomplete, while the standard output must
  // match exactly. That text tells the rules apart: three cases end in TextInvalid, but the region
  // rule prints nothing, an empty region result prints the first trace, and a Tree that gives way
  // to a scene of Others prints the second.
  const Case cases[] = {
      {"region rule answers",
       ROI_AND_SCENE,
       invalid_text,
       flags({tag("Dog", 0.3f)}, 1, 0),
       flags({}, 0, 0),
       {"QK Debug In get_tags is_scene_text_detected=[1]\n", region_dog},
       {"candidate_for_face_within_text_found\n"},
       "",
       {"TextInvalid"}},
      {"first trace: empty region result with scene text",
       ROI_ONLY,
       invalid_text,
       flags({}, 0, 0),
       flags({}, 0, 0),
       {"QK Debug In get_tags is_scene_text_detected=[1]\n"},
       {},
       "\n\n\nentered in first if\n\n\n",
       {"TextInvalid"}},
      {"second trace: scene Others with scene text",
       ROI_AND_SCENE,
       invalid_text,
       flags({tag("Tree", 0.8f)}, 0, 0),
       flags({tag("Others", 0.9f)}, 0, 0),
       {},
       {},
       "\n\n\nentered in second if\n\n\n",
       {"TextInvalid"}},
      {"scene line, no region lines in mode 2",
       SCENE_ONLY,
       {},
       {},
       flags({tag("Sky", 0.5f)}, 0, 0),
       {scene_sky},
       {"QK Debug In get_tags is_scene_text_detected=[0]\n"},
       "",
       {"Sky"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedV7<OvxTaggerV7> t;
    t.mode(c.mode);
    t.s.rois = c.rois;
    t.s.roi_v7 = c.roi;
    t.s.scene_v7 = c.scene;
    // Created inside the loop, so a line logged by an earlier case can neither satisfy nor break
    // the expectations of this one.
    sd_test::LogCapture log;
    std::vector<Entity> result;
    // The one call supplies both the output and the tags, which the lambda stores by reference. A
    // second call would log its lines again.
    EXPECT_EQ(captured_stdout_of([&] { result = t.get_tags(frame()); }), c.out);
    EXPECT_EQ(names(result), c.expected);
    for (const std::string& l : c.logs) EXPECT_TRUE(log.has(l)) << l;
    for (const std::string& l : c.absent) EXPECT_FALSE(log.has(l)) << l;
  }
}

// A text box holding a person skips the region's text-invalid rules, not the scene's; a Text tag
// of at most a quarter of the frame gives way to the scene like any other frame-level tag.
TEST(OvxTaggerV7, TextResultsAgainstTheScene) {
  // The text covers 30 % and the person is 90 % inside, so the tagger answers Text itself before
  // any region is classified.
  const std::vector<Entity> candidate = {roi("text", kText30, 0.7f), roi("person", kPerson90)};
  struct Case {
    const char* what;
    std::vector<Entity> rois;
    TextInvalidTags roi;
    TextInvalidTags scene;
    std::vector<std::string> expected;
  };
  // The Dog at 0.1 with both flags set would become TextInvalid if it were read; Text shows that
  // it was not. At 26 rows a region Text resists Sky but not Others_CH, and then the whole scene
  // list is returned, Sky included. The last case scripts a confident scene flag, which would turn
  // the answer into TextInvalid if the scene were asked.
  const Case cases[] = {
      {"candidate, confident scene", candidate, flags({}, 0, 0), flags({tag("Sky", 0.9f)}, 1, 1), {"TextInvalid"}},
      {"candidate, seen and weak scene without scene text",
       candidate,
       flags({}, 0, 0),
       flags({tag("Sky", 0.3f)}, 1, 0),
       {"TextInvalid"}},
      {"candidate, region flags are never read",
       candidate,
       flags({tag("Dog", 0.1f)}, 1, 1),
       flags({tag("Sky", 0.9f)}, 0, 0),
       {"Text"}},
      {"region Text of 20 % gives way",
       {},
       flags({tag("Text", 0.9f, Rectangle(0, 0, 99, 19))}, 0, 0),
       flags({tag("Sky", 0.5f)}, 0, 0),
       {"Sky"}},
      {"region Text of exactly 25 % gives way",
       {},
       flags({tag("Text", 0.9f, Rectangle(0, 0, 99, 24))}, 0, 0),
       flags({tag("Sky", 0.5f)}, 0, 0),
       {"Sky"}},
      {"region Text of 26 % stays",
       {},
       flags({tag("Text", 0.9f, Rectangle(0, 0, 99, 25))}, 0, 0),
       flags({tag("Sky", 0.5f)}, 0, 0),
       {"Text"}},
      {"region Text of 26 % gives way to Others_CH",
       {},
       flags({tag("Text", 0.9f, Rectangle(0, 0, 99, 25))}, 0, 0),
       flags({tag("Others_CH", 0.5f), tag("Sky", 0.4f)}, 0, 0),
       {"Others_CH", "Sky"}},
      {"Vehicle of 6 % is kept without asking the scene",
       {},
       flags({tag("Vehicle", 0.9f, Rectangle(0, 0, 99, 5))}, 0, 0),
       flags({tag("Sky", 0.5f)}, 1, 1),
       {"Vehicle"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No mode is set here, so the cases rely on a new tagger starting with both branches active.
    ScriptedV7<OvxTaggerV7> t;
    t.s.rois = c.rois;
    t.s.roi_v7 = c.roi;
    t.s.scene_v7 = c.scene;
    EXPECT_EQ(names(t.get_tags(frame())), c.expected);
  }
}

TEST(OvxTaggerV7, InvertedInvalidTextBoxesDoNotCount) {
  Scripted<OvxTaggerV7> t;
  // 4 % of the frame, and a box inverted on one axis whose area is -2 %: left out, the 4 % stand.
  const std::vector<Entity> rois = {roi("text_invalid", Rectangle(0, 0, 99, 3)),
                                    roi("text_invalid", Rectangle(0, 3, 99, 0))};
  // The premise of the test. Were the area positive, the sum would pass the 3 % limit anyway; were
  // the negative area added in, 4 % - 2 % would leave 2 % and the detection would wrongly fail.
  ASSERT_LT(rois[1].box.Area(), 0.0f);
  EXPECT_TRUE(t.scene_text_detected(rois, frame()));
}

TYPED_TEST(FrameTaggers, LogTheirClassName) {
  Scripted<TypeParam> t;
  t.s.scene_tags = {tag("Sky", 0.5f)};
  sd_test::LogCapture log;
  // Only the log matters here. With no regions scripted, the tagger goes straight to the scene.
  t.get_tags(frame());
  const std::string name = typeid(TypeParam) == typeid(OvxTaggerV6Frame)   ? "OvxTaggerV6Frame"
                           : typeid(TypeParam) == typeid(OvxTaggerV7Frame) ? "OvxTaggerV7Frame"
                                                                           : "OvxTaggerV8Frame";
  // Counted before the second get_tags below, which would log the name again.
  EXPECT_EQ(log.count(name), 1);
  // The frame taggers ignore the working mode.
  t.mode(ROI_ONLY);
  EXPECT_EQ(names(t.get_tags(frame())), std::vector<std::string>{"Sky"});
}

// ---------------------------------------------------------------------------------------------
// The verifier through its own mapper and filterer, with a scripted classification.

namespace {

// Replaces the network at the classifier interface, so the mapper and the filterer behind it are
// the real ones. The call counter shows whether the scene branch ran at all.
struct FakeClassifier : IClassifier {
  std::vector<float> scores;
  int calls = 0;
  std::vector<float> classify(FrameImage) override {
    ++calls;
    return scores;
  }
};

}  // namespace

TEST(OvxTaggerVerifier, AnswersTheOneTagWhateverItsScore) {
  struct Case {
    const char* what;
    WorkingMode mode;
    std::vector<float> scores;  // not_ch, ch
    std::vector<std::string> expected;
    float ch_score;
    int classifications;
  };
  // In the first row not_ch leads by 0.9 to 0.1 and CH still comes back with its own 0.1, so
  // neither the highest score nor the threshold decides. Without scores the classifier is asked
  // once and nothing is returned. In the region-only mode it is not asked, and as the verifier has
  // no region side the result is empty.
  const Case cases[] = {
      {"below the threshold, not_ch dominating", ROI_AND_SCENE, {0.9f, 0.1f}, {"CH"}, 0.1f, 1},
      {"above the threshold", ROI_AND_SCENE, {0.2f, 0.8f}, {"CH"}, 0.8f, 1},
      {"no scores", ROI_AND_SCENE, {}, {}, 0.0f, 1},
      {"region branch only", ROI_ONLY, {0.2f, 0.8f}, {}, 0.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Uses the verifier's own taxonomy, since the mapper has to turn the second score into the CH
    // tag.
    OvxTaggerVerifier t(nullptr, std::make_shared<DataHandler>(get_json_str_verifier()));
    auto fake = std::make_shared<FakeClassifier>();
    fake->scores = c.scores;
    // Takes the place of the center-crop chain that the constructor builds over the null network,
    // so it has to be set before get_tags runs.
    t.set_image_classifier(fake);
    t.set_working_mode(c.mode);
    std::vector<Entity> out = t.get_tags(frame());
    EXPECT_EQ(names(out), c.expected);
    // The rows that expect no tag carry 0.0 as a filler, so the score is compared only when there
    // is one.
    if (!out.empty()) {
      EXPECT_FLOAT_EQ(out[0].score, c.ch_score);
    }
    EXPECT_EQ(fake->calls, c.classifications);
  }
}
