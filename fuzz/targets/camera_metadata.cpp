// Camera metadata through the public facade: a sequence of setSceneInfo records of every kind, with
// random contents and sizes, interleaved with frames that consume them. The buffer handed over
// always holds what the record's kind and size claim (the caller's side of the contract); the
// library must keep to its interface (no crash, no read past a buffer, answers of 0 or 1) whatever
// the contents.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/FuzzInput.h"
#include "common/fuzz_support.h"
#include "iudl/SceneDetector.h"
#include "support/temp_dir.h"

namespace {

// The sensor geometry records (active array, image size, crop region and centre) stay with a
// detector once given: a detector that has had one never again runs without it. So beside the
// detector that takes every record, each mode has detectors that never take one or all of them,
// and the paths for a missing record stay reachable for the whole run, not only until the first
// input that sends it.
constexpr unsigned kGeometry =
    (1u << iudl::ACTIVE_ARRAY_SIZE) | (1u << iudl::IMAGE_SIZE) | (1u << iudl::CROP_REGION) | (1u << iudl::CROP_CENTER);
const unsigned kWithheld[] = {
    0u,       1u << iudl::ACTIVE_ARRAY_SIZE, 1u << iudl::IMAGE_SIZE, 1u << iudl::CROP_REGION, 1u << iudl::CROP_CENTER,
    kGeometry};
constexpr int kVariants = sizeof(kWithheld) / sizeof(kWithheld[0]);

struct Fixture {
  sd_test::TempDir models;
  // [mode][variant]
  std::unique_ptr<iudl::SceneDetector> detectors[2][kVariants];

  Fixture() {
    sd_fuzz::quiet_engine_log();
    sd_fuzz::write_scripted_models(models.path(), "v5");
    // Faces are used in these two modes only.
    const iudl::Mode modes[2] = {iudl::OVX, iudl::OVX_VIDEO};
    for (int i = 0; i < 2; ++i) {
      for (int v = 0; v < kVariants; ++v) {
        detectors[i][v] = std::make_unique<iudl::SceneDetector>();
        if (!sd_fuzz::initialize_and_wait(*detectors[i][v], models.path(), modes[i])) {
          sd_fuzz::fail("scripted models did not initialize");
        }
      }
    }
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Bytes a record of the kind occupies for the given size; 0 when the contract leaves the record
// unread (unknown kinds) or when no buffer of that size is handed over.
std::size_t record_bytes(int kind, int size) {
  switch (kind) {
    case iudl::ACTIVE_ARRAY_SIZE:
    case iudl::IMAGE_SIZE:
    case iudl::CROP_REGION:
      return 16;
    case iudl::CROP_CENTER:
      return 8;
    case iudl::FACES:
      return size > 0 ? static_cast<std::size_t>(size) * 48 : 0;
    default:
      return 16;
  }
}

int pick_size(FuzzInput& in, int kind) {
  switch (in.u8() & 7) {
    case 0:
      return 0;
    case 1:
      return -static_cast<int>(in.u8()) - 1;
    case 2:
      return in.i32();
    default:
      return kind == iudl::FACES ? 1 + in.below(12) : 1;
  }
}

// `withheld`: the record kinds this detector never takes (the record's bytes are read all the same).
void send_record(iudl::SceneDetector& d, unsigned withheld, FuzzInput& in) {
  const std::uint8_t k = in.u8();
  const int kind = k < 240 ? k % 6 : static_cast<std::int8_t>(k);
  int size = pick_size(in, kind);
  // A faces message promises size x 48 bytes; keep such messages to what can be handed over.
  if (kind == iudl::FACES && size > 64) size = 1 + size % 64;
  const bool null_data = (in.u8() & 31) == 0;

  std::vector<char> record(record_bytes(kind, size));
  const std::string payload = in.bytes(record.size());
  std::copy(payload.begin(), payload.end(), record.begin());
  char* data = null_data ? nullptr : (record.empty() ? nullptr : record.data());
  if (data == nullptr && !null_data) {
    // A non-positive size: the buffer must be refused unread, so hand over one byte.
    record.assign(1, 0);
    data = record.data();
  }

  if (kind >= 0 && kind < 32 && ((withheld >> kind) & 1u) != 0) return;
  const int r = d.setSceneInfo(data, size, static_cast<iudl::MetaInfo>(kind));
  if (data == nullptr || size <= 0) {
    if (r != 0) sd_fuzz::fail("setSceneInfo accepted a null buffer or a non-positive size");
  } else if (kind > 4) {
    if (r != 1) sd_fuzz::fail("setSceneInfo refused a record of an unknown kind");
  } else if (r != 0 && r != 1) {
    sd_fuzz::fail("setSceneInfo answered neither 0 nor 1");
  }
}

struct FrameSize {
  int w, h;
};
const FrameSize kFrameSizes[] = {{160, 120}, {120, 160}, {64, 48}, {2, 2}, {320, 180}, {48, 64}};
constexpr int kFrameSizeCount = sizeof(kFrameSizes) / sizeof(kFrameSizes[0]);

// A textured frame, so that it is not dark and the crops have content. The same pixels every time,
// so they are made once per size and format and only copied for each frame (the library may write
// into the buffer it is handed).
const std::vector<char>& textured(int size_index, bool nv21) {
  static std::vector<char> frames[kFrameSizeCount][2];
  std::vector<char>& f = frames[size_index][nv21 ? 1 : 0];
  if (f.empty()) {
    const FrameSize s = kFrameSizes[size_index];
    const std::size_t bytes =
        nv21 ? static_cast<std::size_t>(s.w) * s.h * 3 / 2 : static_cast<std::size_t>(s.w) * s.h * 3;
    f.resize(bytes);
    for (std::size_t i = 0; i < bytes; ++i) f[i] = static_cast<char>(64 + (i * 7) % 128);
  }
  return f;
}

void send_frame(iudl::SceneDetector& d, FuzzInput& in) {
  static const int orientations[] = {0, 90, 180, 270};
  const int size_index = static_cast<int>(in.below(kFrameSizeCount));
  const FrameSize s = kFrameSizes[size_index];
  const std::uint8_t o = in.u8();
  const int orientation = o < 250 ? orientations[o % 4] : static_cast<int>(in.i32());
  const bool nv21 = in.flag();
  std::vector<char> buffer = textured(size_index, nv21);
  const int r = d.execute(buffer.data(), s.w, s.h, orientation, nv21 ? iudl::NV21 : iudl::BGR);
  if (r != 0 && r != 1) sd_fuzz::fail("execute answered neither 0 nor 1");
  sd_fuzz::check_results(d);
}

}  // namespace

// A frame is by far the dearest step (the whole tagging pipeline runs on it), while what the metadata
// does is decided by which records precede which frame. So an input sends any number of records but
// at most one frame of its own choosing (and the closing one); further frame steps read the results
// back instead.
constexpr int kFramesPerInput = 1;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fixture& f = fixture();
  FuzzInput in(data, size);
  const std::uint8_t which = in.u8();  // bit 0: the mode; the rest: which records it never takes
  const int variant = (which >> 1) % kVariants;
  iudl::SceneDetector& d = *f.detectors[which & 1][variant];
  const unsigned withheld = kWithheld[variant];
  int frames = 0;
  bool pending = true;  // records (or an earlier input's leftovers) no frame has consumed yet
  for (int step = 0; step < 48 && !in.empty(); ++step) {
    const std::uint8_t op = in.u8() % 8;
    if (op < 5) {
      send_record(d, withheld, in);
      pending = true;
    } else if (op < 7 && frames < kFramesPerInput) {
      send_frame(d, in);
      ++frames;
      pending = false;
    } else {
      sd_fuzz::check_results(d);
    }
  }
  // Whatever was left in the metadata is consumed by one more frame, so no state leaks into the
  // next input.
  if (pending) {
    FuzzInput none(nullptr, 0);
    send_frame(d, none);
  }
  return 0;
}
