// The C interface over the product library: argument checks, the result codes of execute, records
// copied out, the callback's own pointer, and the YUV_420_888 packing. Scripted models run on the
// real dynamic load of the host inference runtime.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "iudl/scene_detector_c.h"
#include "system/system_support.h"

using sd_system::ModelDir;

namespace {

// What one callback heard: the handle, the outcome, the mode and the caller's pointer.
struct Heard {
  scene_detector* detector = nullptr;
  // Neither outcome is -1, so a report that never came cannot be taken for a failed one (0).
  int ok = -1;
  int mode = -1;
  int calls = 0;
};

// The receiving end of a callback. Its address travels through the C interface as user, so a
// Listener has to outlive the detector that reports to it.
struct Listener {
  std::mutex mutex;
  std::condition_variable changed;
  Heard heard;

  // Static, because the C interface takes a plain function pointer; user leads back to the
  // instance. The lock covers all the fields, so wait copies a report that belongs together, and
  // it is released before the notify so that the woken thread need not block on it again.
  static void callback(scene_detector* detector, int ok, int mode, void* user) {
    auto* self = static_cast<Listener*>(user);
    {
      const std::lock_guard<std::mutex> lock(self->mutex);
      self->heard.detector = detector;
      self->heard.ok = ok;
      self->heard.mode = mode;
      ++self->heard.calls;
    }
    self->changed.notify_all();
  }
  // Reads the count without waiting, for checks that no report, or no further one, has come.
  int calls() {
    const std::lock_guard<std::mutex> lock(mutex);
    return heard.calls;
  }
  // Waits until at least this many reports have come, or 20 seconds. A timeout is not a failure
  // here: the caller gets what was heard so far, perhaps calls 0, and has to check it.
  Heard wait(int calls = 1) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(20), [&] { return heard.calls >= calls; });
    return heard;
  }
};

// A v8 model directory whose classifier makes display_tag win; classifier_faults as the runtime's
// README describes them.
void install(ModelDir& models, const std::string& display_tag, const std::string& classifier_faults = "") {
  for (const char* m : {"ovx_classifier", "ovx_detector"}) models.info(m, "v8");
  models.classifier("ovx_classifier", sd_system::probs_for(iudl::V8, iudl::OVX, {{display_tag, 1.0f}}),
                    classifier_faults);
  models.detector({});
}

std::vector<char> bright_nv21(int width, int height) {
  return sd_system::camera_buffer(sd_system::test_frame_bgr(width, height), iudl::NV21);
}

// Reads the records of the last frame into storage of its own. With 64 places, count equal to
// total shows that nothing was cut off. It uses EXPECT because the ASSERT macros cannot be used in
// a function that returns a value.
std::vector<scene_detector_record> records_of(scene_detector* d) {
  std::vector<scene_detector_record> out(64);
  size_t count = 0;
  size_t total = 0;
  EXPECT_EQ(scene_detector_get_records(d, out.data(), out.size(), &count, &total), SCENE_DETECTOR_OK);
  EXPECT_EQ(count, total);
  out.resize(count);
  return out;
}

// Gives each test a fresh, uninitialized handle. The listener is a member, so it is still alive
// when TearDown destroys the detector that may hold its address.
class CInterface : public ::testing::Test {
 protected:
  void SetUp() override {
    detector = scene_detector_create();
    ASSERT_NE(detector, nullptr);
  }
  // Also runs when the assertion in SetUp failed; the handle is then null, which destroy accepts.
  void TearDown() override { scene_detector_destroy(detector); }

  // Initializes the detector and blocks until its report, so a test can run frames right after. A
  // failed ASSERT leaves only this helper, which is why callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  void start(ModelDir& models, int mode = SCENE_DETECTOR_MODE_OVX) {
    ASSERT_EQ(scene_detector_initialize(detector, models.path().c_str(), mode, &Listener::callback, &listener),
              SCENE_DETECTOR_OK);
    const Heard heard = listener.wait();
    ASSERT_EQ(heard.calls, 1);
    ASSERT_EQ(heard.ok, 1);
    EXPECT_EQ(heard.mode, mode);
    EXPECT_EQ(heard.detector, detector);
  }

  scene_detector* detector = nullptr;
  Listener listener;
};

// The detector is never initialized here, so the execute rows also show that arguments are checked
// before readiness: otherwise they would answer NOT_READY.
TEST_F(CInterface, EveryCheckedArgumentAnswersBadArgument) {
  // A 64 x 48 NV21 frame takes 4608 bytes. The RGBA row passes the same buffer where 64 * 48 * 4 =
  // 12288 would be needed.
  std::vector<char> frame = bright_nv21(64, 48);
  scene_detector_record record{};
  size_t count = 0;
  int32_t value = 0;
  const char face[SCENE_DETECTOR_FACE_RECORD_SIZE] = {};
  // std::function lets calls of different shapes share one table. The lambdas capture by reference
  // and run in the loop below, with the row's name printed on a mismatch.
  const struct {
    const char* name;
    std::function<scene_detector_status()> call;
  } cases[] = {
      {"initialize, null handle", [&] { return scene_detector_initialize(nullptr, "/tmp/", 0, nullptr, nullptr); }},
      {"initialize, null path", [&] { return scene_detector_initialize(detector, nullptr, 0, nullptr, nullptr); }},
      {"initialize, empty path", [&] { return scene_detector_initialize(detector, "", 0, nullptr, nullptr); }},
      {"initialize, mode -1", [&] { return scene_detector_initialize(detector, "/tmp/", -1, nullptr, nullptr); }},
      {"initialize, mode 4", [&] { return scene_detector_initialize(detector, "/tmp/", 4, nullptr, nullptr); }},
      {"execute, null handle",
       [&] { return scene_detector_execute(nullptr, frame.data(), frame.size(), 64, 48, 0, 0); }},
      {"execute, null buffer", [&] { return scene_detector_execute(detector, nullptr, frame.size(), 64, 48, 0, 0); }},
      {"execute, width 0", [&] { return scene_detector_execute(detector, frame.data(), frame.size(), 0, 48, 0, 0); }},
      {"execute, height -2",
       [&] { return scene_detector_execute(detector, frame.data(), frame.size(), 64, -2, 0, 0); }},
      {"execute, odd width NV21",
       [&] { return scene_detector_execute(detector, frame.data(), frame.size(), 63, 48, 0, 0); }},
      {"execute, odd height NV12",
       [&] { return scene_detector_execute(detector, frame.data(), frame.size(), 64, 47, 0, 3); }},
      {"execute, buffer one byte short",
       [&] { return scene_detector_execute(detector, frame.data(), frame.size() - 1, 64, 48, 0, 0); }},
      {"execute, RGBA needs more than NV21 bytes",
       [&] { return scene_detector_execute(detector, frame.data(), frame.size(), 64, 48, 0, 1); }},
      {"execute, sides whose bytes overflow",
       [&] { return scene_detector_execute(detector, frame.data(), SIZE_MAX, INT32_MAX - 1, INT32_MAX - 1, 0, 2); }},
      {"execute, orientation 45",
       [&] { return scene_detector_execute(detector, frame.data(), frame.size(), 64, 48, 45, 0); }},
      {"execute, orientation -90",
       [&] { return scene_detector_execute(detector, frame.data(), frame.size(), 64, 48, -90, 0); }},
      {"execute, format 4", [&] { return scene_detector_execute(detector, frame.data(), frame.size(), 64, 48, 0, 4); }},
      {"execute, format -1",
       [&] { return scene_detector_execute(detector, frame.data(), frame.size(), 64, 48, 0, -1); }},
      {"metadata, null handle", [&] { return scene_detector_set_metadata(nullptr, 4, face, sizeof face); }},
      {"metadata, kind 5", [&] { return scene_detector_set_metadata(detector, 5, face, 16); }},
      {"metadata, kind -1", [&] { return scene_detector_set_metadata(detector, -1, face, 16); }},
      {"metadata, active array of 15 bytes", [&] { return scene_detector_set_metadata(detector, 0, face, 15); }},
      {"metadata, crop centre of 16 bytes", [&] { return scene_detector_set_metadata(detector, 3, face, 16); }},
      {"metadata, image size from null", [&] { return scene_detector_set_metadata(detector, 1, nullptr, 16); }},
      {"metadata, faces of 47 bytes", [&] { return scene_detector_set_metadata(detector, 4, face, 47); }},
      {"metadata, faces from null", [&] { return scene_detector_set_metadata(detector, 4, nullptr, 48); }},
      {"records, null handle", [&] { return scene_detector_get_records(nullptr, &record, 1, &count, nullptr); }},
      {"records, null count", [&] { return scene_detector_get_records(detector, &record, 1, nullptr, nullptr); }},
      {"records, null storage with room",
       [&] { return scene_detector_get_records(detector, nullptr, 1, &count, nullptr); }},
      {"idle time, null handle", [&] { return scene_detector_idle_time(nullptr, &value); }},
      {"idle time, null out", [&] { return scene_detector_idle_time(detector, nullptr); }},
      {"model version, null handle", [&] { return scene_detector_model_version(nullptr, &value); }},
      {"model version, null out", [&] { return scene_detector_model_version(detector, nullptr); }},
      {"categories, null handle",
       [&] { return scene_detector_supported_categories(nullptr, &value, 1, &count, nullptr); }},
      {"categories, null storage with room",
       [&] { return scene_detector_supported_categories(detector, nullptr, 1, &count, nullptr); }},
      {"categories, null count",
       [&] { return scene_detector_supported_categories(detector, &value, 1, nullptr, nullptr); }},
  };
  for (const auto& c : cases) EXPECT_EQ(c.call(), SCENE_DETECTOR_BAD_ARGUMENT) << c.name;
  // None of them started anything or stored anything.
  size_t total = 1;
  // Null storage is accepted when the capacity is 0, unlike in the row with room for one record.
  // That is the way to ask for the total alone; total starts at 1 so that the 0 must come from the
  // call.
  ASSERT_EQ(scene_detector_get_records(detector, nullptr, 0, &count, &total), SCENE_DETECTOR_OK);
  EXPECT_EQ(total, 0u);
  EXPECT_EQ(listener.calls(), 0);
}

TEST_F(CInterface, BeforeInitializationNothingIsReady) {
  std::vector<char> frame = bright_nv21(64, 48);
  EXPECT_EQ(scene_detector_execute(detector, frame.data(), frame.size(), 64, 48, 0, SCENE_DETECTOR_FORMAT_NV21),
            SCENE_DETECTOR_NOT_READY);
  int32_t version = -1;
  // Having no model is not an error for this query: the call succeeds and the value says that
  // there is none.
  ASSERT_EQ(scene_detector_model_version(detector, &version), SCENE_DETECTOR_OK);
  EXPECT_EQ(version, SCENE_DETECTOR_VERSION_NONE);
  int32_t categories[SCENE_DETECTOR_SUPPORTED_CATEGORIES_MAX];
  // Both start at 99, so the zeros expected below can only have been written by the call.
  size_t count = 99, total = 99;
  ASSERT_EQ(scene_detector_supported_categories(detector, categories, 39, &count, &total), SCENE_DETECTOR_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(total, 0u);
  EXPECT_STREQ(scene_detector_library_version(), SD_EXPECTED_VERSION);
}

TEST_F(CInterface, TaggedFrameRecordsAreCopiesThatOutliveTheNextFrame) {
  ModelDir models;
  install(models, "Sky_Blue");
  ASSERT_NO_FATAL_FAILURE(start(models));

  std::vector<char> frame = bright_nv21(64, 48);
  ASSERT_EQ(scene_detector_execute(detector, frame.data(), frame.size(), 64, 48, 90, SCENE_DETECTOR_FORMAT_NV21),
            SCENE_DETECTOR_OK);
  // Kept across the dark frame below. If these records pointed into storage that the next frame
  // rewrites, the second look at first[0] would show it.
  const std::vector<scene_detector_record> first = records_of(detector);
  ASSERT_FALSE(first.empty());
  EXPECT_STREQ(first[0].name, "Sky_Blue");
  EXPECT_EQ(first[0].category, SCENE_DETECTOR_CATEGORY_SKY_BLUE);

  // A dark frame replaces the records inside the library; the copies stay as they were.
  // Black: Y 0, neutral chroma.
  std::vector<char> dark(frame.size(), static_cast<char>(128));
  // Of the 4608 bytes the first 64 * 48 = 3072 are luma and become 0; the 1536 chroma bytes stay
  // at 128.
  std::fill(dark.begin(), dark.begin() + 64 * 48, 0);
  ASSERT_EQ(scene_detector_execute(detector, dark.data(), dark.size(), 64, 48, 0, SCENE_DETECTOR_FORMAT_NV21),
            SCENE_DETECTOR_DARK_FRAME);
  EXPECT_STREQ(first[0].name, "Sky_Blue");
  // DARK_FRAME is not OK, yet the frame still stored something: a single record that stands for no
  // category.
  const std::vector<scene_detector_record> after = records_of(detector);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_STREQ(after[0].name, "Invalid");
  EXPECT_EQ(after[0].category, SCENE_DETECTOR_CATEGORY_NONE);

  // idle starts at -1 so that the 0 below is known to come from the call.
  int32_t version = 0, idle = -1;
  ASSERT_EQ(scene_detector_model_version(detector, &version), SCENE_DETECTOR_OK);
  EXPECT_EQ(version, static_cast<int32_t>(iudl::V8));
  ASSERT_EQ(scene_detector_idle_time(detector, &idle), SCENE_DETECTOR_OK);
  EXPECT_EQ(idle, 0);
  // Fewer places than categories: the first ones, and the total.
  int32_t categories[4] = {};
  size_t count = 0, total = 0;
  ASSERT_EQ(scene_detector_supported_categories(detector, categories, 4, &count, &total), SCENE_DETECTOR_OK);
  EXPECT_EQ(count, 4u);
  // The total counts the whole list, not the four places offered, so a caller can size its storage
  // from a first call.
  EXPECT_EQ(total, 37u);
  EXPECT_EQ(categories[1], SCENE_DETECTOR_CATEGORY_FOOD);
}

TEST_F(CInterface, ANetworkFailingItsExecuteIsATaggedInvalidFrame) {
  ModelDir models;
  // The fault strikes at execute, not at opening: start still requires a successful report.
  install(models, "Sky_Blue", R"({"execute":"fail"})");
  ASSERT_NO_FATAL_FAILURE(start(models));
  std::vector<char> frame = bright_nv21(64, 48);
  // The pipeline answers a network that delivers nothing with "Invalid"; only a failure that ends
  // the frame (c_interface_outcomes) is a refused frame.
  EXPECT_EQ(scene_detector_execute(detector, frame.data(), frame.size(), 64, 48, 0, SCENE_DETECTOR_FORMAT_NV21),
            SCENE_DETECTOR_OK);
  const std::vector<scene_detector_record> records = records_of(detector);
  // The record has the same name as after a dark frame; the status tells the two apart, OK here
  // and DARK_FRAME there.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_STREQ(records[0].name, "Invalid");
}

TEST_F(CInterface, AnInitializationRefusedOrStillDueKeepsTheFirstCallback) {
  ModelDir models;
  install(models, "Snow");
  ASSERT_NO_FATAL_FAILURE(start(models));
  // A second listener, so that a report sent to the refused call's pointer would be counted apart
  // from one sent to the first.
  Listener other;
  // The same directory again, with or without its trailing slash: refused, no report anywhere.
  for (const std::string& dir : {models.path(), models.root()}) {
    EXPECT_EQ(scene_detector_initialize(detector, dir.c_str(), 0, &Listener::callback, &other), SCENE_DETECTOR_REFUSED);
  }
  EXPECT_EQ(listener.calls(), 1);
  EXPECT_EQ(other.calls(), 0);
}

// Both detectors share one static callback, so only the handle and the user pointer tell their
// reports apart. Different modes and different winning tags make a mix-up between the two visible.
TEST(CInterfaceHandles, TwoDetectorsEachHearTheirOwnCallbackWithTheirOwnPointer) {
  ModelDir a_models, b_models;
  install(a_models, "Snow");
  install(b_models, "Greenery");
  scene_detector* a = scene_detector_create();
  scene_detector* b = scene_detector_create();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  Listener a_listener, b_listener;
  ASSERT_EQ(
      scene_detector_initialize(a, a_models.path().c_str(), SCENE_DETECTOR_MODE_OVX, &Listener::callback, &a_listener),
      SCENE_DETECTOR_OK);
  ASSERT_EQ(scene_detector_initialize(b, b_models.path().c_str(), SCENE_DETECTOR_MODE_OVX_FRAME, &Listener::callback,
                                      &b_listener),
            SCENE_DETECTOR_OK);
  // Waiting starts only after both initializations were requested, so the two may be under way at
  // the same time.
  const Heard heard_a = a_listener.wait();
  const Heard heard_b = b_listener.wait();
  EXPECT_EQ(heard_a.detector, a);
  EXPECT_EQ(heard_a.mode, SCENE_DETECTOR_MODE_OVX);
  EXPECT_EQ(heard_a.calls, 1);
  EXPECT_EQ(heard_b.detector, b);
  EXPECT_EQ(heard_b.mode, SCENE_DETECTOR_MODE_OVX_FRAME);
  EXPECT_EQ(heard_b.calls, 1);
  std::vector<char> frame = bright_nv21(64, 48);
  ASSERT_EQ(scene_detector_execute(a, frame.data(), frame.size(), 64, 48, 0, 0), SCENE_DETECTOR_OK);
  ASSERT_EQ(scene_detector_execute(b, frame.data(), frame.size(), 64, 48, 0, 0), SCENE_DETECTOR_OK);
  // at(0) throws on an empty list, where [0] would be undefined behaviour.
  EXPECT_STREQ(records_of(a).at(0).name, "Snow");
  // Mode frame lists every tag of the frame: Greenery among them.
  const std::vector<scene_detector_record> b_records = records_of(b);
  // Searches the list instead of reading the first entry, so the test does not depend on the order
  // of the tags.
  EXPECT_TRUE(std::any_of(b_records.begin(), b_records.end(),
                          [](const scene_detector_record& r) { return std::string(r.name) == "Greenery"; }));
  scene_detector_destroy(a);
  scene_detector_destroy(b);
}

// One thread copies records in a loop while this one runs bright and dark frames in turn, so that
// the stored records keep changing under the reader.
TEST_F(CInterface, RecordsMayBeReadOnAnotherThreadWhileFramesRun) {
  ModelDir models;
  install(models, "Sky_Blue");
  ASSERT_NO_FATAL_FAILURE(start(models));
  std::vector<char> frame = bright_nv21(64, 48);
  std::vector<char> dark(frame.size(), static_cast<char>(128));
  std::fill(dark.begin(), dark.begin() + 64 * 48, 0);
  // Atomic because the reader polls it while this thread sets it.
  std::atomic<bool> done{false};
  std::atomic<int> failed_reads{0};
  // Filled by the reader alone and looked at here only after join, so it needs no lock.
  std::set<std::string> read_elsewhere;
  std::thread reader([&] {
    while (!done) {
      scene_detector_record records[4];
      size_t count = 0;
      // Counted instead of asserted on the spot; the check follows after join. A read before the
      // first frame may succeed with count 0 and then adds no name.
      if (scene_detector_get_records(detector, records, 4, &count, nullptr) != SCENE_DETECTOR_OK) ++failed_reads;
      for (size_t i = 0; i < count; ++i) read_elsewhere.insert(records[i].name);
    }
  });
  // What the frames stored, read on the frame thread right after each.
  std::set<std::string> stored;
  // Even rounds run the bright frame and odd ones the dark frame, 20 of each. The checks in this
  // loop have to stay EXPECT: an ASSERT would return with the reader still joinable, and
  // destroying such a std::thread ends the program.
  for (int i = 0; i < 40; ++i) {
    const std::vector<char>& f = i % 2 == 0 ? frame : dark;
    const scene_detector_status s = scene_detector_execute(detector, f.data(), f.size(), 64, 48, 0, 0);
    EXPECT_EQ(s, i % 2 == 0 ? SCENE_DETECTOR_OK : SCENE_DETECTOR_DARK_FRAME);
    for (const scene_detector_record& r : records_of(detector)) stored.insert(r.name);
  }
  done = true;
  reader.join();
  EXPECT_EQ(failed_reads.load(), 0);
  // Every copy is a whole name that a frame stored. (This does not prove the copy's lock: the
  // stored texts stay in place from frame to frame, and the sanitizers see no fault without it.)
  EXPECT_FALSE(read_elsewhere.empty());
  for (const std::string& name : read_elsewhere) EXPECT_EQ(stored.count(name), 1u) << name;
}

TEST(CInterfaceHandles, ADestroyedHandleReportsNothingAfterAndItsSlotServesTheNext) {
  ModelDir models;
  // The 200 ms delay keeps the classifier opening long enough for the destroy below to fall into
  // it.
  install(models, "Snow", R"({"open_delay_ms":200})");
  // Stays in scope to the end of the test, so a late report would be counted here and not written
  // into a dead object.
  Listener first;
  scene_detector* d = scene_detector_create();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(scene_detector_initialize(d, models.path().c_str(), 0, &Listener::callback, &first), SCENE_DETECTOR_OK);
  // Destroyed while its classifier is still opening.
  scene_detector_destroy(d);
  // Either 0 or 1 is accepted, since the report may come before destroy returns. What counts is
  // that the number does not grow afterwards.
  const int heard_by_destroy = first.calls();
  EXPECT_LE(heard_by_destroy, 1);

  ModelDir quick;
  install(quick, "Greenery");
  Listener second;
  scene_detector* next = scene_detector_create();
  ASSERT_NE(next, nullptr);
  ASSERT_EQ(scene_detector_initialize(next, quick.path().c_str(), 0, &Listener::callback, &second), SCENE_DETECTOR_OK);
  const Heard heard = second.wait();
  EXPECT_EQ(heard.calls, 1);
  EXPECT_EQ(heard.detector, next);
  EXPECT_EQ(heard.ok, 1);
  // Longer than the 200 ms opening delay, so a report still due from the destroyed handle would
  // have had time to arrive.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(first.calls(), heard_by_destroy);
  EXPECT_EQ(second.calls(), 1);
  scene_detector_destroy(next);
}

// Counts handles for the whole process: it relies on the tests that ran before having destroyed
// theirs, or fewer than 64 would be left to create.
TEST(CInterfaceHandles, SixtyFourLiveHandlesAtMostAndASlotComesBackOnDestroy) {
  std::vector<scene_detector*> live;
  for (scene_detector* d = scene_detector_create(); d != nullptr; d = scene_detector_create()) {
    live.push_back(d);
    // Ends the loop should create never return null; the size is then 65 and the check below fails
    // instead of the test running on.
    if (live.size() > 64) break;
  }
  EXPECT_EQ(live.size(), 64u);
  scene_detector_destroy(live.back());
  live.pop_back();
  // With one of the 64 given back, 63 are live and there is room for exactly this one.
  scene_detector* again = scene_detector_create();
  EXPECT_NE(again, nullptr);
  scene_detector_destroy(again);
  for (scene_detector* d : live) scene_detector_destroy(d);
  scene_detector_destroy(nullptr);
}

TEST_F(CInterface, MetadataSizesAreBytesOfWholeRecords) {
  // Room for three face records, so the largest accepted size, 144 = 3 * 48, stays inside the
  // array.
  const char bytes[3 * SCENE_DETECTOR_FACE_RECORD_SIZE] = {};
  const struct {
    int kind;
    size_t size;
  } accepted[] = {{SCENE_DETECTOR_META_ACTIVE_ARRAY_SIZE, 16},
                  {SCENE_DETECTOR_META_IMAGE_SIZE, 16},
                  {SCENE_DETECTOR_META_CROP_REGION, 16},
                  {SCENE_DETECTOR_META_CROP_CENTER, 8},
                  {SCENE_DETECTOR_META_FACES, 48},
                  {SCENE_DETECTOR_META_FACES, 144}};
  // The detector is not initialized in this test, so metadata may be set before any model is
  // loaded.
  for (const auto& a : accepted) {
    EXPECT_EQ(scene_detector_set_metadata(detector, a.kind, bytes, a.size), SCENE_DETECTOR_OK)
        << a.kind << " " << a.size;
  }
  // Null is fine with size 0, an empty list of faces; the same null with 48 bytes is a bad
  // argument.
  EXPECT_EQ(scene_detector_set_metadata(detector, SCENE_DETECTOR_META_FACES, nullptr, 0), SCENE_DETECTOR_OK);
}

// A YUV_420_888 image as a camera delivers it: each plane in a buffer of its own, rows padded,
// padding bytes 0xEE so that a packing straying into them shows.
struct Planes {
  // The plane descriptors below point into these vectors. Moving a Planes keeps them valid,
  // because a moved vector keeps its buffer; in a copy they would still point at the buffers of
  // the original.
  std::vector<std::uint8_t> y, chroma;
  scene_detector_plane yp{}, up{}, vp{};
};

// The three formulas weigh x and y differently, so swapped coordinates or planes change the
// result: U at (2, 1) is 100 + 10 + 11 = 121, V there is 200 - 14 - 3 = 183. In the layouts packed
// below, U and V do not overlap and no sample reaches the padding value 0xEE (238).
std::uint8_t luma_at(int x, int y) { return static_cast<std::uint8_t>(3 * x + 17 * y + 1); }
std::uint8_t u_at(int x, int y) { return static_cast<std::uint8_t>(100 + 5 * x + 11 * y); }
std::uint8_t v_at(int x, int y) { return static_cast<std::uint8_t>(200 - 7 * x - 3 * y); }

// How the chroma samples lie in memory. InterleavedVU is the order NV21 itself uses, InterleavedUV
// that of NV12.
enum class Chroma { Planar, InterleavedVU, InterleavedUV };

// The planes end right after their last sample, as Android's last rows may.
Planes make_planes(int width, int height, int padding, Chroma chroma) {
  Planes p;
  // Width and height must be even, as chroma has half of each. ys is the luma row stride in bytes.
  const int cw = width / 2, ch = height / 2, ys = width + padding;
  // Full strides for all rows but the last, which has only its samples. For 6 x 4 with padding 10
  // that is 16 * 3 + 6 = 54 bytes and not 64, so a packer that needs a whole last stride fails
  // here.
  p.y.assign(static_cast<std::size_t>(ys) * (height - 1) + width, 0xEE);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.y[y * ys + x] = luma_at(x, y);
  p.yp = {p.y.data(), p.y.size(), ys, 1};
  if (chroma == Chroma::Planar) {
    const int s = cw + padding;
    // What one plane may claim, again without padding after its last row. For 6 x 4 with padding
    // 10, s is 13 and a plane has 13 + 3 = 16 bytes, while V starts at byte 26 of the shared
    // buffer.
    const std::size_t plane = static_cast<std::size_t>(s) * (ch - 1) + cw;
    p.chroma.assign(2 * static_cast<std::size_t>(s) * ch, 0xEE);
    std::uint8_t* u = p.chroma.data();
    std::uint8_t* v = p.chroma.data() + static_cast<std::size_t>(s) * ch;
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x) {
        u[y * s + x] = u_at(x, y);
        v[y * s + x] = v_at(x, y);
      }
    p.up = {u, plane, s, 1};
    p.vp = {v, plane, s, 1};
  } else {
    const int s = width + padding;
    const bool v_first = chroma == Chroma::InterleavedVU;
    // Both kinds of samples share the rows, so a row has width bytes: 16 + 6 = 22 for 6 x 4 with
    // padding 10.
    p.chroma.assign(static_cast<std::size_t>(s) * (ch - 1) + width, 0xEE);
    std::uint8_t* base = p.chroma.data();
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x) {
        // Each pair takes two bytes; V goes to the even offset when it comes first, otherwise to
        // the odd one.
        base[y * s + 2 * x + (v_first ? 0 : 1)] = v_at(x, y);
        base[y * s + 2 * x + (v_first ? 1 : 0)] = u_at(x, y);
      }
    // As Android hands them out: each plane of the pair ends at its own last sample, one byte
    // short of the buffer's end (the first) or one byte in from its start (the second).
    const std::size_t reach = p.chroma.size() - 1;
    // Continuing 6 x 4 with V first: reach is 21, so V covers bytes 0 to 20 and U bytes 1 to 21.
    // The pixel stride of 2 steps over the other plane's samples.
    p.up = {base + (v_first ? 1 : 0), reach, s, 2};
    p.vp = {base + (v_first ? 0 : 1), reach, s, 2};
  }
  return p;
}

// Built from the sample formulas and not from the planes, so an error in strides or offsets cannot
// hide on both sides. NV21 is all the luma, then V before U for each 2 x 2 block.
std::vector<std::uint8_t> expected_nv21(int width, int height) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.push_back(luma_at(x, y));
  for (int y = 0; y < height / 2; ++y)
    for (int x = 0; x < width / 2; ++x) {
      out.push_back(v_at(x, y));
      out.push_back(u_at(x, y));
    }
  return out;
}

TEST(CInterfacePacking, EveryPlaneLayoutAndroidUsesPacksIntoNv21) {
  const struct {
    const char* name;
    int width, height, padding;
    Chroma chroma;
  } layouts[] = {
      {"planar, rows padded", 6, 4, 10, Chroma::Planar},
      {"planar, rows packed", 8, 2, 0, Chroma::Planar},
      {"interleaved V first, rows padded", 6, 4, 10, Chroma::InterleavedVU},
      {"interleaved U first, rows padded", 10, 6, 6, Chroma::InterleavedUV},
      {"interleaved V first, rows packed", 4, 4, 0, Chroma::InterleavedVU},
  };
  for (const auto& l : layouts) {
    const Planes p = make_planes(l.width, l.height, l.padding, l.chroma);
    // Prefilled with 0x55 (85), a value no sample in these layouts takes, so a byte the packing
    // leaves out shows in the comparison.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(l.width) * l.height * 3 / 2, 0x55);
    ASSERT_EQ(scene_detector_pack_yuv420_888(l.width, l.height, &p.yp, &p.up, &p.vp, out.data(), out.size()),
              SCENE_DETECTOR_OK)
        << l.name;
    EXPECT_EQ(out, expected_nv21(l.width, l.height)) << l.name;
  }
}

TEST(CInterfacePacking, PlanesAndSizesThatCannotHoldTheImageAreRefused) {
  // The valid image the rows start from: strides of 12, a luma plane of 12 * 3 + 8 = 44 bytes,
  // chroma planes of 19 bytes and an output of 48. These sizes fit exactly, so one byte less is
  // already too little.
  const Planes p = make_planes(8, 4, 4, Chroma::InterleavedVU);
  std::vector<std::uint8_t> out(8 * 4 * 3 / 2);
  // Takes the plane by value, so p keeps its valid descriptors for the other rows.
  const auto shorter = [](scene_detector_plane plane) {
    --plane.size;
    return plane;
  };
  const auto with_strides = [](scene_detector_plane plane, int row, int pixel) {
    plane.row_stride = row;
    plane.pixel_stride = pixel;
    return plane;
  };
  // Each row spoils one argument and leaves the rest valid. The chroma row stride of 6 is too
  // short because four samples at pixel stride 2 span 3 * 2 + 1 = 7 bytes; the null plane claims
  // 100 bytes so that its size is not the reason for the refusal.
  const struct {
    const char* name;
    int width, height;
    scene_detector_plane y, u, v;
    std::size_t out_size;
  } refused[] = {
      {"odd width", 7, 4, p.yp, p.up, p.vp, out.size()},
      {"odd height", 8, 3, p.yp, p.up, p.vp, out.size()},
      {"zero width", 0, 4, p.yp, p.up, p.vp, out.size()},
      {"negative height", 8, -4, p.yp, p.up, p.vp, out.size()},
      {"output one byte short", 8, 4, p.yp, p.up, p.vp, out.size() - 1},
      {"luma plane one byte short", 8, 4, shorter(p.yp), p.up, p.vp, out.size()},
      {"U plane one byte short", 8, 4, p.yp, shorter(p.up), p.vp, out.size()},
      {"V plane one byte short", 8, 4, p.yp, p.up, shorter(p.vp), out.size()},
      {"luma row stride below width", 8, 4, with_strides(p.yp, 7, 1), p.up, p.vp, out.size()},
      {"luma pixel stride 2", 8, 4, with_strides(p.yp, 12, 2), p.up, p.vp, out.size()},
      {"chroma row stride too short", 8, 4, p.yp, with_strides(p.up, 6, 2), p.vp, out.size()},
      {"chroma pixel stride 0", 8, 4, p.yp, p.up, with_strides(p.vp, 12, 0), out.size()},
      {"negative row stride", 8, 4, p.yp, with_strides(p.up, -12, 2), p.vp, out.size()},
      {"null plane data", 8, 4, p.yp, scene_detector_plane{nullptr, 100, 12, 2}, p.vp, out.size()},
  };
  for (const auto& r : refused) {
    EXPECT_EQ(scene_detector_pack_yuv420_888(r.width, r.height, &r.y, &r.u, &r.v, out.data(), r.out_size),
              SCENE_DETECTOR_BAD_ARGUMENT)
        << r.name;
  }
  // Null descriptors need calls of their own, since the table holds its planes by value.
  EXPECT_EQ(scene_detector_pack_yuv420_888(8, 4, nullptr, &p.up, &p.vp, out.data(), out.size()),
            SCENE_DETECTOR_BAD_ARGUMENT);
  EXPECT_EQ(scene_detector_pack_yuv420_888(8, 4, &p.yp, &p.up, &p.vp, nullptr, out.size()),
            SCENE_DETECTOR_BAD_ARGUMENT);
}

}  // namespace
