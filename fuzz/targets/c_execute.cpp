// The C execute entry with whatever a caller may hand it: any handle state, metadata records of any
// kind and byte count, any sides, format and orientation, and buffers shorter or longer than the
// frame, or none. Every call that the C interface documents as a bad argument must answer
// SCENE_DETECTOR_BAD_ARGUMENT; every other one a frame code; the records copied afterwards must be
// whole, NUL-terminated texts.
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "common/FuzzInput.h"
#include "common/fuzz_support.h"
#include "common/repeat_fill.h"
#include "iudl/scene_detector_c.h"
#include "support/temp_dir.h"

namespace {

struct InitWait {
  std::mutex mutex;
  std::condition_variable changed;
  int calls = 0;
  int ok = 0;
};

void on_initialized(scene_detector*, int ok, int, void* user) {
  auto* wait = static_cast<InitWait*>(user);
  {
    const std::lock_guard<std::mutex> lock(wait->mutex);
    ++wait->calls;
    wait->ok = ok;
  }
  wait->changed.notify_all();
}

struct Fixture {
  static constexpr int kNetworkInputSide = 16;
  sd_test::TempDir models;
  scene_detector* detectors[2] = {nullptr, nullptr};
  Fixture() {
    sd_fuzz::quiet_engine_log();
    // What this target checks is the interface's answers; a small network input keeps the crop and
    // resize in front of every network (the frames target's concern) a small share of each input.
    sd_fuzz::write_scripted_models(models.path(), "v5", kNetworkInputSide);
    const int modes[2] = {SCENE_DETECTOR_MODE_OVX, SCENE_DETECTOR_MODE_OVX_FRAME};
    for (int i = 0; i < 2; ++i) {
      InitWait wait;
      detectors[i] = scene_detector_create();
      if (detectors[i] == nullptr || scene_detector_initialize(detectors[i], models.path().c_str(), modes[i],
                                                               &on_initialized, &wait) != SCENE_DETECTOR_OK) {
        sd_fuzz::fail("a detector could not be started");
      }
      std::unique_lock<std::mutex> lock(wait.mutex);
      wait.changed.wait_for(lock, std::chrono::seconds(30), [&] { return wait.calls > 0; });
      if (wait.calls != 1 || wait.ok != 1) sd_fuzz::fail("scripted models did not initialize");
    }
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// The frame's bytes in its layout, or 0 when the documented checks refuse the sides and format.
std::uint64_t frame_bytes(std::int64_t w, std::int64_t h, int format) {
  if (w <= 0 || h <= 0 || format < 0 || format > 3) return 0;
  const bool yuv = format == SCENE_DETECTOR_FORMAT_NV21 || format == SCENE_DETECTOR_FORMAT_NV12;
  if (yuv && ((w | h) & 1) != 0) return 0;
  if (w * h > INT_MAX || w > INT_MAX / 4 || h > INT_MAX - h / 2) return 0;
  const std::uint64_t pixels = static_cast<std::uint64_t>(w * h);
  return yuv ? pixels * 3 / 2 : pixels * (format == SCENE_DETECTOR_FORMAT_RGBA ? 4 : 3);
}

bool is_orientation(std::int32_t o) { return o == 0 || o == 90 || o == 180 || o == 270; }

void check_records(scene_detector* d, std::size_t capacity) {
  std::vector<scene_detector_record> records(capacity);
  size_t count = 0, total = 0;
  if (scene_detector_get_records(d, capacity == 0 ? nullptr : records.data(), capacity, &count, &total) !=
      SCENE_DETECTOR_OK) {
    sd_fuzz::fail("the records could not be read");
  }
  if (count > capacity || count > total) sd_fuzz::fail("more records copied than there was room or records");
  for (std::size_t i = 0; i < count; ++i) {
    if (std::memchr(records[i].name, '\0', sizeof records[i].name) == nullptr) sd_fuzz::fail("unterminated name");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fixture& f = fixture();
  FuzzInput in(data, size);
  const std::uint8_t which = in.u8();
  scene_detector* d = which % 8 == 7 ? nullptr : f.detectors[which % 2];

  // One metadata record first, of any kind and byte count.
  const std::uint8_t meta = in.u8();
  if (meta % 4 != 0) {
    const int kind = meta < 240 ? meta % 6 - (meta % 7 == 0 ? 7 : 0) : static_cast<int>(in.i32());
    const std::string bytes = in.bytes(in.u16() % 200);
    const bool null_data = (meta & 0x40) != 0 && bytes.empty();
    const scene_detector_status s =
        scene_detector_set_metadata(d, kind, null_data ? nullptr : bytes.data(), bytes.size());
    const bool fixed_ok = kind >= 0 && kind <= 3 && bytes.size() == (kind == 3 ? 8u : 16u) && !null_data;
    const bool faces_ok =
        kind == 4 && bytes.size() % SCENE_DETECTOR_FACE_RECORD_SIZE == 0 && (!null_data || bytes.empty());
    const bool valid = d != nullptr && (fixed_ok || faces_ok);
    if (valid != (s == SCENE_DETECTOR_OK)) sd_fuzz::fail("set_metadata answered against its checks");
  }

  const int w = in.side();
  const int h = in.side();
  const int format = in.format();
  const std::int32_t orientation = in.orientation();
  const std::uint8_t size_sel = in.u8();
  const std::size_t capacity = in.u8() % 48;
  const std::string pixels = in.rest();

  const std::uint64_t needed = frame_bytes(w, h, format);
  if (needed > 24u * 1024 * 1024) return 0;  // a real frame, but more memory than a fuzz run should take
  // The buffer is always as long as the size handed over says; only its relation to the frame varies.
  std::size_t length = 0;
  if (size_sel < 200) {
    length = static_cast<std::size_t>(needed);
  } else if (size_sel < 240) {
    const std::size_t shorter = static_cast<std::size_t>(size_sel - 199);
    length = needed > shorter ? static_cast<std::size_t>(needed) - shorter : 0;
  } else {
    length = static_cast<std::size_t>(needed) + (size_sel - 239);
  }
  const bool null_buffer = size_sel == 255;
  std::vector<char> buffer(length == 0 ? 1 : length);
  // Copied a doubling span at a time: a loop per byte, instrumented, cost more than the library's
  // work on the frame.
  sd_fuzz::fill_pixels(buffer.data(), buffer.size(), pixels);
  const scene_detector_status s =
      scene_detector_execute(d, null_buffer ? nullptr : buffer.data(), length, w, h, orientation, format);
  const bool valid = d != nullptr && !null_buffer && needed > 0 && length >= needed && is_orientation(orientation);
  if (!valid) {
    if (s != SCENE_DETECTOR_BAD_ARGUMENT) sd_fuzz::fail("a bad argument was not answered as one");
    return 0;
  }
  if (s != SCENE_DETECTOR_OK && s != SCENE_DETECTOR_DARK_FRAME && s != SCENE_DETECTOR_FRAME_REFUSED) {
    sd_fuzz::fail("a well-formed frame on a ready detector got no frame code");
  }
  check_records(d, capacity);
  return 0;
}
