// The C entry points: each checks its arguments, then forwards to the C++ facade of its handle.
// Nothing thrown inside may cross into C.
#include "iudl/scene_detector_c.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "CallbackTable.h"
#include "SceneDetectorHandle.h"
#include "image/image_utils.h"
#include "iudl/SceneTypes.h"
#include "utils/guarded_call.h"
#include "utils/kav_log.h"
#include "yuv420_888.h"

#ifndef SD_LIBRARY_VERSION
#error "SD_LIBRARY_VERSION must be defined by the build"
#endif

// The C constants are the C++ enumerations' values; a change to either must show here.
namespace {
// Taking both sides as int allows constants of two different enumerations to be compared, and
// constexpr lets the assertions use it.
constexpr bool same(int c_value, int cpp_value) { return c_value == cpp_value; }
}  // namespace

// scene_detector_initialize casts the caller's mode straight to iudl::Mode, which is right only
// while these values agree.
static_assert(same(SCENE_DETECTOR_MODE_OVX, iudl::OVX) && same(SCENE_DETECTOR_MODE_CH, iudl::CH) &&
                  same(SCENE_DETECTOR_MODE_OVX_VIDEO, iudl::OVX_VIDEO) &&
                  same(SCENE_DETECTOR_MODE_OVX_FRAME, iudl::OVX_FRAME),
              "modes");
// scene_detector_execute relies on this when it casts format to iudl::ImageFormat.
static_assert(same(SCENE_DETECTOR_FORMAT_NV21, iudl::NV21) && same(SCENE_DETECTOR_FORMAT_RGBA, iudl::RGBA) &&
                  same(SCENE_DETECTOR_FORMAT_BGR, iudl::BGR) && same(SCENE_DETECTOR_FORMAT_NV12, iudl::NV12),
              "formats");
// scene_detector_set_metadata relies on this when it casts kind to iudl::MetaInfo.
static_assert(same(SCENE_DETECTOR_META_ACTIVE_ARRAY_SIZE, iudl::ACTIVE_ARRAY_SIZE) &&
                  same(SCENE_DETECTOR_META_IMAGE_SIZE, iudl::IMAGE_SIZE) &&
                  same(SCENE_DETECTOR_META_CROP_REGION, iudl::CROP_REGION) &&
                  same(SCENE_DETECTOR_META_CROP_CENTER, iudl::CROP_CENTER) &&
                  same(SCENE_DETECTOR_META_FACES, iudl::FACES),
              "metadata kinds");
// Records and category lists give the C++ values to the caller as plain integers, with no
// translation table in between.
static_assert(same(SCENE_DETECTOR_CATEGORY_NONE, iudl::SCENE_NONE) &&
                  same(SCENE_DETECTOR_CATEGORY_FOOD, iudl::SCENE_FOOD) &&
                  same(SCENE_DETECTOR_CATEGORY_TEXT, iudl::SCENE_TEXT) &&
                  same(SCENE_DETECTOR_CATEGORY_PERSON, iudl::SCENE_PERSON) &&
                  same(SCENE_DETECTOR_CATEGORY_FLOWER, iudl::SCENE_FLOWER) &&
                  same(SCENE_DETECTOR_CATEGORY_TREE, iudl::SCENE_TREE) &&
                  same(SCENE_DETECTOR_CATEGORY_MOUNTAIN, iudl::SCENE_MOUNTAIN) &&
                  same(SCENE_DETECTOR_CATEGORY_MOUNTAIN_GREEN, iudl::SCENE_MOUNTAIN_GREEN) &&
                  same(SCENE_DETECTOR_CATEGORY_MOUNTAIN_FALL, iudl::SCENE_MOUNTAIN_FALL) &&
                  same(SCENE_DETECTOR_CATEGORY_ANIMAL, iudl::SCENE_ANIMAL) &&
                  same(SCENE_DETECTOR_CATEGORY_SUNRISE_SUNSET, iudl::SCENE_SUNRISE_SUNSET) &&
                  same(SCENE_DETECTOR_CATEGORY_BEACH, iudl::SCENE_BEACH) &&
                  same(SCENE_DETECTOR_CATEGORY_SKY, iudl::SCENE_SKY) &&
                  same(SCENE_DETECTOR_CATEGORY_SNOW, iudl::SCENE_SNOW) &&
                  same(SCENE_DETECTOR_CATEGORY_NIGHTVIEW, iudl::SCENE_NIGHTVIEW) &&
                  same(SCENE_DETECTOR_CATEGORY_WATERFALL, iudl::SCENE_WATERFALL) &&
                  same(SCENE_DETECTOR_CATEGORY_BIRD, iudl::SCENE_BIRD) &&
                  same(SCENE_DETECTOR_CATEGORY_CITYSTREET, iudl::SCENE_CITYSTREET) &&
                  same(SCENE_DETECTOR_CATEGORY_HOMEINDOOR, iudl::SCENE_HOMEINDOOR) &&
                  same(SCENE_DETECTOR_CATEGORY_WATERSIDE, iudl::SCENE_WATERSIDE) &&
                  same(SCENE_DETECTOR_CATEGORY_SCENERY, iudl::SCENE_SCENERY) &&
                  same(SCENE_DETECTOR_CATEGORY_GREENERY, iudl::SCENE_GREENERY) &&
                  same(SCENE_DETECTOR_CATEGORY_BABY, iudl::SCENE_BABY) &&
                  same(SCENE_DETECTOR_CATEGORY_CAT, iudl::SCENE_CAT) &&
                  same(SCENE_DETECTOR_CATEGORY_DOG, iudl::SCENE_DOG) &&
                  same(SCENE_DETECTOR_CATEGORY_CLOTHING, iudl::SCENE_CLOTHING) &&
                  same(SCENE_DETECTOR_CATEGORY_DRINK, iudl::SCENE_DRINK) &&
                  same(SCENE_DETECTOR_CATEGORY_PEOPLE, iudl::SCENE_PEOPLE) &&
                  same(SCENE_DETECTOR_CATEGORY_RESTAURANT_INDOOR, iudl::SCENE_RESTAURANT_INDOOR) &&
                  same(SCENE_DETECTOR_CATEGORY_STAGE, iudl::SCENE_STAGE) &&
                  same(SCENE_DETECTOR_CATEGORY_VEHICLE, iudl::SCENE_VEHICLE) &&
                  same(SCENE_DETECTOR_CATEGORY_TREE_GREEN, iudl::SCENE_TREE_GREEN) &&
                  same(SCENE_DETECTOR_CATEGORY_SKY_BLUE, iudl::SCENE_SKY_BLUE) &&
                  same(SCENE_DETECTOR_CATEGORY_SKY_GREY, iudl::SCENE_SKY_GREY) &&
                  same(SCENE_DETECTOR_CATEGORY_SKYSCRAPER, iudl::SCENE_SKYSCRAPER) &&
                  same(SCENE_DETECTOR_CATEGORY_CITY, iudl::SCENE_CITY) &&
                  same(SCENE_DETECTOR_CATEGORY_SHOE_DISP, iudl::SCENE_SHOE_DISP) &&
                  same(SCENE_DETECTOR_CATEGORY_SHOE_ON, iudl::SCENE_SHOE_ON) &&
                  same(SCENE_DETECTOR_CATEGORY_FACE, iudl::SCENE_FACE) &&
                  same(SCENE_DETECTOR_CATEGORY_FACEWITHTEXT, iudl::SCENE_FACEWITHTEXT) &&
                  same(SCENE_DETECTOR_CATEGORY_INVALID_TEXT, iudl::SCENE_INVALID_TEXT),
              "categories");
// scene_detector_supported_categories sizes its local array with the C constant, while the facade
// fills it without being told the room.
static_assert(same(SCENE_DETECTOR_SUPPORTED_CATEGORIES_MAX, iudl::SCENE_SUPPORTED_CATEGORIES_MAX), "category room");

namespace {

// Runs call; an exception becomes SCENE_DETECTOR_FAILED (logged), so that none reaches the C caller.
template <typename Call>
scene_detector_status guarded(Call&& call) noexcept {
  return guarded_call("scene_detector_c", SCENE_DETECTOR_FAILED, std::forward<Call>(call));
}

// Angles are not normalized: 360 and -90 are refused like any other value.
bool is_orientation(std::int32_t orientation) {
  return orientation == 0 || orientation == 90 || orientation == 180 || orientation == 270;
}

// The fixed byte length of a metadata kind's record; faces are counted per record instead.
std::size_t record_bytes(int kind) { return kind == SCENE_DETECTOR_META_CROP_CENTER ? 8 : 16; }

// Zeroing the whole array first and copying at most size - 1 bytes leaves a terminator in every
// case, and nothing of the caller's old buffer remains. A longer text is cut; a null text gives an
// empty name.
void copy_name(const char* text, char (&name)[SCENE_DETECTOR_NAME_SIZE]) {
  std::memset(name, 0, sizeof name);
  if (text != nullptr) std::strncpy(name, text, sizeof name - 1);
}

}  // namespace

extern "C" {

scene_detector* scene_detector_create(void) {
  return guarded_call<scene_detector*>("scene_detector_c", nullptr, []() -> scene_detector* {
    CallbackTable& table = CallbackTable::instance();
    // The slot is taken for the handle's address, which exists only once it is allocated.
    void* memory = ::operator new(sizeof(SceneDetectorHandle));
    // The slot number is a constructor argument of the handle, so the slot has to be taken before
    // the object exists. Until then the table only stores the address and does not look behind it.
    const std::size_t slot = table.acquire(static_cast<scene_detector*>(memory));
    // A full table is reported as a null detector. No handle has been constructed yet, so only the
    // raw memory is given back.
    if (slot == CallbackTable::kSlots) {
      ::operator delete(memory);
      KAV_LOG("QK Debug: No callback slot left for a new detector (%zu in use)", CallbackTable::kSlots);
      return nullptr;
    }
    // If the constructor throws, the slot and the memory are both returned before the exception
    // goes on to the guard, which answers null. Without the release the slot would stay bound to a
    // dead address.
    try {
      return new (memory) SceneDetectorHandle(slot);
    } catch (...) {
      table.release(slot);
      ::operator delete(memory);
      throw;
    }
  });
}

// The counterpart of scene_detector_create: construction and allocation were separate steps there,
// so destruction and deallocation are separate here. A null detector is ignored.
void scene_detector_destroy(scene_detector* detector) {
  if (detector == nullptr) return;
  // Copied out now, because the member is gone once the handle has been destroyed.
  const std::size_t slot = detector->slot;
  // The facade's destruction waits for a loading still under way, whose report may still come
  // through the slot: the slot goes only after it.
  detector->~SceneDetectorHandle();
  ::operator delete(static_cast<void*>(detector));
  CallbackTable::instance().release(slot);
}

// Starts an initialization whose result arrives through callback with the same user pointer.
// SCENE_DETECTOR_OK means only that it was started. A null callback is accepted: the report then
// frees the slot for the next call and goes nowhere.
scene_detector_status scene_detector_initialize(scene_detector* detector, const char* model_dir, int mode,
                                                scene_detector_callback callback, void* user) {
  // The test for an empty string also guards dir.back() below, which needs at least one character.
  if (detector == nullptr || model_dir == nullptr || model_dir[0] == '\0') return SCENE_DETECTOR_BAD_ARGUMENT;
  if (mode < SCENE_DETECTOR_MODE_OVX || mode > SCENE_DETECTOR_MODE_OVX_FRAME) return SCENE_DETECTOR_BAD_ARGUMENT;
  return guarded([&] {
    std::string dir = model_dir;
    // "/data/models" becomes "/data/models/", and a directory that already ends in a slash is kept
    // as it is.
    if (dir.back() != '/') dir += '/';
    CallbackTable& table = CallbackTable::instance();
    // A report still due belongs to the call that armed the slot; this one waits its turn.
    if (!table.arm(detector->slot, CallbackTable::Target{callback, user})) return SCENE_DETECTOR_REFUSED;
    // The slot is armed before the facade starts, because a report arriving at an unarmed slot is
    // dropped and an early one would be lost.
    int started = 0;
    try {
      started =
          detector->detector.initialize(table.trampoline(detector->slot), dir.c_str(), static_cast<iudl::Mode>(mode));
    } catch (...) {
      table.disarm(detector->slot);
      throw;
    }
    if (started == 1) return SCENE_DETECTOR_OK;
    // No report will come for a refused start. Left armed, the slot would make every later
    // initialization of this detector fail.
    table.disarm(detector->slot);
    return SCENE_DETECTOR_REFUSED;
  });
}

scene_detector_status scene_detector_set_metadata(scene_detector* detector, int kind, const void* data, size_t size) {
  if (detector == nullptr || kind < SCENE_DETECTOR_META_ACTIVE_ARRAY_SIZE || kind > SCENE_DETECTOR_META_FACES) {
    return SCENE_DETECTOR_BAD_ARGUMENT;
  }
  // Kinds with a fixed record carry exactly one; only faces have a count of their own.
  int count = 1;
  if (kind == SCENE_DETECTOR_META_FACES) {
    // The size must be a whole number of face records, and their number must fit the facade's int
    // count. Three records' worth of bytes gives a count of 3.
    if (size % SCENE_DETECTOR_FACE_RECORD_SIZE != 0 || size / SCENE_DETECTOR_FACE_RECORD_SIZE > INT_MAX) {
      return SCENE_DETECTOR_BAD_ARGUMENT;
    }
    // Handled ahead of the null test on data, so clearing the faces works with a null pointer.
    if (size == 0) {
      // The facade's way of forgetting the faces: a null record (it answers 0, as it should).
      guarded([&] {
        detector->detector.setSceneInfo(nullptr, 0, iudl::FACES);
        return SCENE_DETECTOR_OK;
      });
      return SCENE_DETECTOR_OK;
    }
    count = static_cast<int>(size / SCENE_DETECTOR_FACE_RECORD_SIZE);
  } else if (size != record_bytes(kind)) {
    // The length must match exactly, 8 bytes for the crop center and 16 for the other fixed kinds,
    // so a longer buffer is refused too.
    return SCENE_DETECTOR_BAD_ARGUMENT;
  }
  if (data == nullptr) return SCENE_DETECTOR_BAD_ARGUMENT;
  return guarded([&] {
    // The facade only reads the record (it copies it).
    char* bytes = const_cast<char*>(static_cast<const char*>(data));
    // The facade may still turn down a record of the right length; an answer other than 1 is
    // passed on as a bad argument.
    return detector->detector.setSceneInfo(bytes, count, static_cast<iudl::MetaInfo>(kind)) == 1
               ? SCENE_DETECTOR_OK
               : SCENE_DETECTOR_BAD_ARGUMENT;
  });
}

scene_detector_status scene_detector_execute(scene_detector* detector, const void* buffer, size_t size, int32_t width,
                                             int32_t height, int32_t orientation, int format) {
  if (detector == nullptr || buffer == nullptr || !is_orientation(orientation)) return SCENE_DETECTOR_BAD_ARGUMENT;
  if (format < SCENE_DETECTOR_FORMAT_NV21 || format > SCENE_DETECTOR_FORMAT_NV12) return SCENE_DETECTOR_BAD_ARGUMENT;
  // Filled in by frame_byte_count and compared with size only when that call succeeds.
  std::size_t bytes = 0;
  const auto layout = static_cast<iudl::ImageFormat>(format);
  // The product is formed in 64 bits so that it cannot overflow before the comparison: 50000 x
  // 50000 is 2500000000, above INT_MAX. A buffer larger than the frame needs is accepted.
  if (!frame_byte_count(width, height, layout, bytes) || static_cast<std::int64_t>(width) * height > INT_MAX ||
      size < bytes) {
    return SCENE_DETECTOR_BAD_ARGUMENT;
  }
  return guarded([&] {
    // Keeps scene_detector_get_records from copying while a frame replaces the records. It also
    // covers the outcome read below, so that outcome belongs to this frame and not to one
    // submitted from another thread.
    const std::lock_guard<std::mutex> lock(detector->frame_mutex);
    // The facade only reads the frame.
    char* pixels = const_cast<char*>(static_cast<const char*>(buffer));
    if (detector->detector.execute(pixels, width, height, orientation, layout) == 1) return SCENE_DETECTOR_OK;
    // The facade's answer says only that the frame was not tagged; the stored outcome supplies the
    // reason.
    switch (detector->detector.impl()->last_execute_outcome()) {
      case iudl::ExecuteOutcome::Dark:
        return SCENE_DETECTOR_DARK_FRAME;
      case iudl::ExecuteOutcome::NotReady:
        return SCENE_DETECTOR_NOT_READY;
      case iudl::ExecuteOutcome::Unusable:
        return SCENE_DETECTOR_BAD_ARGUMENT;
      // Both remaining outcomes end in the general refusal. Without a default label, a compiler
      // that checks switches can point out an outcome added later.
      case iudl::ExecuteOutcome::Tagged:
      case iudl::ExecuteOutcome::Failed:
        break;
    }
    return SCENE_DETECTOR_FRAME_REFUSED;
  });
}

scene_detector_status scene_detector_get_records(scene_detector* detector, scene_detector_record* records,
                                                 size_t capacity, size_t* count, size_t* total) {
  // A null array is allowed with a capacity of 0, which lets a caller ask for the total before
  // allocating.
  if (detector == nullptr || count == nullptr || (records == nullptr && capacity > 0)) {
    return SCENE_DETECTOR_BAD_ARGUMENT;
  }
  return guarded([&] {
    std::vector<iudl::SceneInfo> stored;
    // Held until the texts are copied: the next frame replaces the strings they point into.
    const std::lock_guard<std::mutex> lock(detector->frame_mutex);
    detector->read_records(stored);
    // With 5 stored records and a capacity of 3, the first 3 are copied, count becomes 3 and total
    // 5, so the caller can tell that some were left out.
    const std::size_t copied = std::min(capacity, stored.size());
    for (std::size_t i = 0; i < copied; ++i) {
      const iudl::SceneInfo& in = stored[i];
      scene_detector_record& out = records[i];
      out.category = static_cast<int32_t>(in.scene_category);
      out.score = in.score;
      out.x = in.x;
      out.y = in.y;
      out.width = in.width;
      out.height = in.height;
      // The text is copied into the caller's record because the string behind display_string does
      // not outlive the next frame.
      copy_name(in.display_string, out.name);
    }
    *count = copied;
    // Counts the stored records, not the copied ones; a caller that has no use for it passes null.
    if (total != nullptr) *total = stored.size();
    return SCENE_DETECTOR_OK;
  });
}

// Takes no frame lock, so the call does not wait for a frame that is being processed.
scene_detector_status scene_detector_idle_time(scene_detector* detector, int32_t* milliseconds) {
  if (detector == nullptr || milliseconds == nullptr) return SCENE_DETECTOR_BAD_ARGUMENT;
  return guarded([&] {
    *milliseconds = detector->detector.getIdleTime();
    return SCENE_DETECTOR_OK;
  });
}

// Having no models in use is not an error: the status is still SCENE_DETECTOR_OK and the version
// is SCENE_DETECTOR_VERSION_NONE. That also covers the time while an initialization is running.
scene_detector_status scene_detector_model_version(scene_detector* detector, int32_t* version) {
  if (detector == nullptr || version == nullptr) return SCENE_DETECTOR_BAD_ARGUMENT;
  return guarded([&] {
    *version = detector->models_in_use() ? static_cast<int32_t>(detector->detector.getModelVersion())
                                         : SCENE_DETECTOR_VERSION_NONE;
    return SCENE_DETECTOR_OK;
  });
}

// Uses the same capacity, count and total scheme as scene_detector_get_records, including the null
// array with a capacity of 0.
scene_detector_status scene_detector_supported_categories(scene_detector* detector, int32_t* categories,
                                                          size_t capacity, size_t* count, size_t* total) {
  if (detector == nullptr || count == nullptr || (categories == nullptr && capacity > 0)) {
    return SCENE_DETECTOR_BAD_ARGUMENT;
  }
  return guarded([&] {
    // The facade gets no capacity, so the list has room for the largest number it can report and
    // is cut to the caller's capacity afterwards.
    int list[SCENE_DETECTOR_SUPPORTED_CATEGORIES_MAX] = {};
    int listed = 0;
    // Without models in use listed stays 0, and the caller gets an empty list with
    // SCENE_DETECTOR_OK.
    if (detector->models_in_use()) {
      listed = detector->detector.getSupportedSceneCategory(list);
      // Must come before the conversion to size_t below, where -1 would turn into a huge number.
      // The caller's count and total are left untouched.
      if (listed < 0) return SCENE_DETECTOR_FAILED;
    }
    const std::size_t copied = std::min(capacity, static_cast<std::size_t>(listed));
    for (std::size_t i = 0; i < copied; ++i) categories[i] = list[i];
    *count = copied;
    if (total != nullptr) *total = static_cast<std::size_t>(listed);
    return SCENE_DETECTOR_OK;
  });
}

// Needs no detector; the build supplies the text, and the #error above stops a compilation without
// it.
const char* scene_detector_library_version(void) { return SD_LIBRARY_VERSION; }

scene_detector_status scene_detector_pack_yuv420_888(int32_t width, int32_t height, const scene_detector_plane* y,
                                                     const scene_detector_plane* u, const scene_detector_plane* v,
                                                     uint8_t* nv21, size_t nv21_size) {
  // Only the planes are tested here, because they are dereferenced in the call below. The sizes
  // and the output buffer go to the packing function, and its false becomes a bad argument.
  if (y == nullptr || u == nullptr || v == nullptr) return SCENE_DETECTOR_BAD_ARGUMENT;
  return pack_yuv420_888_as_nv21(width, height, *y, *u, *v, nv21, nv21_size) ? SCENE_DETECTOR_OK
                                                                             : SCENE_DETECTOR_BAD_ARGUMENT;
}

}  // extern "C"
