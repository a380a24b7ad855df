// The result codes of the C execute, one per way the facade's execute can end, on the statically
// linked engine with a scripted tagger behind the handle's facade.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "../../../src/bindings/c/SceneDetectorHandle.h"
#include "engine/jni/core/core_fakes.h"
#include "iudl/scene_detector_c.h"

namespace {

void no_report(scene_detector*, int, int, void*) {}

// A bright frame, or (dark) black with neutral chroma.
std::vector<char> nv21(int width, int height, bool dark) {
  std::vector<char> frame(static_cast<std::size_t>(width) * height * 3 / 2, static_cast<char>(128));
  if (dark) std::fill(frame.begin(), frame.begin() + width * height, 0);
  for (int i = 0; !dark && i < width * height; ++i)
    frame[static_cast<std::size_t>(i)] = static_cast<char>(60 + i % 150);
  return frame;
}

TEST(CInterfaceOutcomes, EachEndOfAFrameHasItsOwnCode) {
  enum class Setup { NoInitialization, Tagging, Throwing };
  const struct {
    const char* name;
    Setup setup;
    bool dark;
    scene_detector_status expected;
    std::size_t records;
  } cases[] = {
      {"never initialized", Setup::NoInitialization, false, SCENE_DETECTOR_NOT_READY, 0},
      {"tagged", Setup::Tagging, false, SCENE_DETECTOR_OK, 1},
      {"dark", Setup::Tagging, true, SCENE_DETECTOR_DARK_FRAME, 1},
      {"the tagger throws", Setup::Throwing, false, SCENE_DETECTOR_FRAME_REFUSED, 0},
  };
  for (const auto& c : cases) {
    scene_detector* detector = scene_detector_create();
    ASSERT_NE(detector, nullptr);
    core_test::FakeFactory factory;
    auto tagger = std::make_shared<core_test::ScriptedTagger>();
    tagger->answers[ROI_AND_SCENE] = {core_test::tag("Food", 0.9f)};
    if (c.setup == Setup::Throwing) tagger->throw_in_mode[ROI_AND_SCENE] = true;
    factory.tagger = tagger;
    detector->detector.impl()->set_tagger_factory_maker(factory.maker());
    if (c.setup != Setup::NoInitialization) {
      ASSERT_EQ(scene_detector_initialize(detector, "/models", SCENE_DETECTOR_MODE_OVX, &no_report, nullptr),
                SCENE_DETECTOR_OK)
          << c.name;
    }
    const std::vector<char> frame = nv21(64, 48, c.dark);
    EXPECT_EQ(scene_detector_execute(detector, frame.data(), frame.size(), 64, 48, 0, SCENE_DETECTOR_FORMAT_NV21),
              c.expected)
        << c.name;
    size_t count = 0, total = 0;
    scene_detector_record record{};
    ASSERT_EQ(scene_detector_get_records(detector, &record, 1, &count, &total), SCENE_DETECTOR_OK);
    EXPECT_EQ(total, c.records) << c.name;
    scene_detector_destroy(detector);
  }
}

}  // namespace
