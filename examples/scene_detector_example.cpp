// The whole life of a scene detector, as a camera application lives it:
//   create -> initialize (models open in the background, a callback reports) -> for each frame:
//   camera metadata (setSceneInfo), the frame (execute), the records -> destroy.
//
// The frame comes from a file of packed NV21 bytes, as a camera preview delivers it. Android's
// camera2 API delivers YUV_420_888 images instead, whose planes have row and pixel strides of
// their own; the library's scene_detector_pack_yuv420_888 (iudl/scene_detector_c.h) turns such an
// image into the packed NV21 the detector takes, and --yuv420-888 sends the frame through it the
// way an application would.
//
//   scene_detector_example MODEL_DIR FRAME.nv21 WIDTH HEIGHT [options]
//     --orientation D       0, 90, 180 or 270: clockwise turn that makes the frame upright
//     --mode M              the iudl::Mode value: 0 OVX (default), 1 CH, 2 OVX_VIDEO, 3 OVX_FRAME
//     --face L,T,R,B,SCORE  a face found by the camera, in frame pixels (repeatable)
//     --yuv420-888          hand the frame over as an Android YUV_420_888 image would arrive
//     --log                 let the library's information lines through to standard error
//
// Standard output: one line "execute returned N", then one line per record:
//   record 1: category 10 text "Sunrise_Sunset" score 0 box 0 0 0 0
#include <android/log.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "iudl/SceneDetectorAbstract.h"
#include "iudl/scene_detector_c.h"

namespace {

// ---- setSceneInfo records: little-endian, packed (see SceneDetectorAbstract::setSceneInfo) ----

void put_i32(std::vector<char>& out, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void put_u64(std::vector<char>& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A rectangle goes as bottom, left, right, top.
void put_rect(std::vector<char>& out, int left, int top, int right, int bottom) {
  put_i32(out, bottom);
  put_i32(out, left);
  put_i32(out, right);
  put_i32(out, top);
}

// The camera geometry and the faces of one frame. Here the sensor's active array is the frame
// itself with no zoom, so the faces' active-array coordinates are frame pixels; a real camera
// passes its CaptureResult values (active array size, crop region, faces) unchanged.
void send_metadata(iudl::SceneDetectorAbstract& detector, int width, int height,
                   const std::vector<std::vector<int>>& faces) {
  std::vector<char> rect;
  put_rect(rect, 0, 0, width, height);
  detector.setSceneInfo(rect.data(), 1, iudl::ACTIVE_ARRAY_SIZE);
  detector.setSceneInfo(rect.data(), 1, iudl::CROP_REGION);
  std::vector<char> size;
  put_u64(size, static_cast<std::uint64_t>(width));
  put_u64(size, static_cast<std::uint64_t>(height));
  detector.setSceneInfo(size.data(), 1, iudl::IMAGE_SIZE);
  if (faces.empty()) return;
  std::vector<char> records;  // 48 bytes a face
  for (const std::vector<int>& f : faces) {
    put_rect(records, f[0], f[1], f[2], f[3]);
    put_i32(records, f[4]);                           // score, percent
    put_i32(records, 0);                              // face id
    for (int i = 0; i < 6; ++i) put_i32(records, 0);  // eyes and mouth: not used by the detector
  }
  // size is the number of faces, not of bytes.
  detector.setSceneInfo(records.data(), static_cast<int>(faces.size()), iudl::FACES);
}

// ---- the completion callback: a plain function, so what it reports goes into shared state ----

std::mutex g_mutex;
std::condition_variable g_changed;
bool g_reported = false;
bool g_ready = false;

void on_initialized(bool ok, int /*mode*/) {
  // Runs on a thread of the library's (or inside initialize): record the outcome and return.
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_reported = true;
    g_ready = ok;
  }
  g_changed.notify_all();
}

bool wait_until_initialized(std::chrono::seconds timeout) {
  std::unique_lock<std::mutex> lock(g_mutex);
  if (!g_changed.wait_for(lock, timeout, [] { return g_reported; })) {
    std::fprintf(stderr, "no report from the detector within %lld s\n", static_cast<long long>(timeout.count()));
    return false;
  }
  return g_ready;
}

// Keeps the library's own lines (tag "ZazivOrizudUZI_OVX", information priority) out of the way
// unless asked for. On a device they go to logcat instead:
//   adb logcat -s ZazivOrizudUZI_OVX
void set_library_log(bool show) { __android_log_set_minimum_priority(show ? ANDROID_LOG_INFO : ANDROID_LOG_WARN); }

// ---- the camera side of --yuv420-888: what an ImageReader hands the application ----

// Spreads a packed NV21 frame into planes with padded rows, U and V interleaved in one buffer as
// most camera HALs deliver them (each plane ending at its last sample, as Image.getPlanes() hands
// them out), and packs it back with the library's packing.
bool through_yuv420_888(std::vector<std::uint8_t>& frame, int width, int height) {
  const int stride = (width + 63) / 64 * 64 + 64;
  std::vector<std::uint8_t> y_plane(static_cast<std::size_t>(stride) * height);
  std::vector<std::uint8_t> vu_plane(static_cast<std::size_t>(stride) * (height / 2));
  for (int row = 0; row < height; ++row)
    std::memcpy(&y_plane[static_cast<std::size_t>(row) * stride], &frame[static_cast<std::size_t>(row) * width], width);
  const std::uint8_t* vu = frame.data() + static_cast<std::size_t>(width) * height;
  for (int row = 0; row < height / 2; ++row)
    std::memcpy(&vu_plane[static_cast<std::size_t>(row) * stride], vu + static_cast<std::size_t>(row) * width, width);
  const std::size_t y_bytes = static_cast<std::size_t>(stride) * (height - 1) + width;
  const std::size_t chroma_bytes = static_cast<std::size_t>(stride) * (height / 2 - 1) + width - 1;
  const scene_detector_plane y{y_plane.data(), y_bytes, stride, 1};
  const scene_detector_plane v{vu_plane.data(), chroma_bytes, stride, 2};
  const scene_detector_plane u{vu_plane.data() + 1, chroma_bytes, stride, 2};
  return scene_detector_pack_yuv420_888(width, height, &y, &u, &v, frame.data(), frame.size()) == SCENE_DETECTOR_OK;
}

int usage() {
  std::fprintf(stderr,
               "usage: scene_detector_example MODEL_DIR FRAME.nv21 WIDTH HEIGHT [--orientation D]\n"
               "           [--mode 0|1|2|3] [--face L,T,R,B,SCORE]... [--yuv420-888] [--log]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return usage();

  // The model directory must end in "/": module names are appended to it as they are.
  std::string model_dir = argv[1];
  if (model_dir.empty() || model_dir.back() != '/') model_dir += '/';
  const std::string frame_path = argv[2];
  const int width = std::atoi(argv[3]);
  const int height = std::atoi(argv[4]);
  int orientation = 0;
  iudl::Mode mode = iudl::OVX;
  std::vector<std::vector<int>> faces;
  bool as_yuv420_888 = false;
  bool show_log = false;
  for (int i = 5; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--orientation" && has_value) {
      orientation = std::atoi(argv[++i]);
    } else if (arg == "--mode" && has_value) {
      const int m = std::atoi(argv[++i]);
      if (m < iudl::OVX || m > iudl::OVX_FRAME) return usage();
      mode = static_cast<iudl::Mode>(m);
    } else if (arg == "--face" && has_value) {
      std::vector<int> f(5);
      if (std::sscanf(argv[++i], "%d,%d,%d,%d,%d", &f[0], &f[1], &f[2], &f[3], &f[4]) != 5) return usage();
      faces.push_back(f);
    } else if (arg == "--yuv420-888") {
      as_yuv420_888 = true;
    } else if (arg == "--log") {
      show_log = true;
    } else {
      return usage();
    }
  }
  set_library_log(show_log);

  std::ifstream in(frame_path, std::ios::binary);
  std::vector<std::uint8_t> frame((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (width <= 0 || height <= 0 || frame.size() != static_cast<std::size_t>(width) * height * 3 / 2) {
    std::fprintf(stderr, "%s: not a %d x %d NV21 frame (%zu bytes)\n", frame_path.c_str(), width, height, frame.size());
    return 1;
  }
  if (as_yuv420_888 && !through_yuv420_888(frame, width, height)) {
    std::fprintf(stderr, "the frame cannot be packed from YUV_420_888 planes\n");
    return 1;
  }

  // 1. Create. Nothing is loaded yet.
  iudl::SceneDetectorAbstract* detector = SceneDetector_initialize();
  if (detector == nullptr) return 1;

  // 2. Initialize: 1 means the loading started and the callback will report exactly once.
  if (detector->initialize(on_initialized, model_dir.c_str(), mode) != 1) {
    std::fprintf(stderr, "initialize refused %s\n", model_dir.c_str());
    SceneDetector_destroy(detector);
    return 1;
  }
  if (!wait_until_initialized(std::chrono::seconds(30))) {
    std::fprintf(stderr, "the models in %s did not open (run with --log to see why)\n", model_dir.c_str());
    SceneDetector_destroy(detector);
    return 1;
  }

  // 3. One frame: its metadata first, on the thread that calls execute, then the frame itself.
  send_metadata(*detector, width, height, faces);
  const int executed = detector->execute(reinterpret_cast<char*>(frame.data()), width, height, orientation, iudl::NV21);
  std::printf("execute returned %d\n", executed);

  // 4. The records. count goes in as the room and comes back as the number copied.
  std::vector<iudl::SceneInfo> records(64);
  int count = static_cast<int>(records.size());
  detector->getFrameTagsSceneInfo(count, records.data());
  for (int i = 0; i < count; ++i) {
    const iudl::SceneInfo& r = records[i];
    // display_string belongs to the detector: valid until the next execute or the destruction.
    std::printf("record %d: category %d text \"%s\" score %d box %d %d %d %d\n", i + 1,
                static_cast<int>(r.scene_category), r.display_string, r.score, r.x, r.y, r.width, r.height);
  }

  // 5. Destroy. The records' texts go with it.
  SceneDetector_destroy(detector);
  return 0;
}
