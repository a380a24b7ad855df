// Soak run: 10,000 frames of varying sizes and formats through the C entry points, with
// re-initializations and whole destroy/create cycles in between, result queries from a second
// thread, and camera metadata before some frames. Resident memory is sampled every 500 frames;
// after the warm-up the peak may not keep growing. Meant for the sanitizer build (run.sh).
//
//   soak [frames, default 10000]
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/fuzz_support.h"
#include "iudl/SceneDetectorAbstract.h"
#include "iudl/SceneInfo.h"
#include "support/temp_dir.h"

namespace {

long status_kb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(key);
  while (std::getline(in, line)) {
    if (line.compare(0, n, key) == 0) return std::strtol(line.c_str() + n + 1, nullptr, 10);
  }
  return -1;
}

struct FrameKind {
  int width, height;
  iudl::ImageFormat format;
};

const FrameKind kFrames[] = {
    {640, 480, iudl::NV21},  {1280, 720, iudl::NV21}, {320, 240, iudl::NV12},   {480, 640, iudl::RGBA},
    {800, 600, iudl::BGR},   {176, 144, iudl::NV21},  {1920, 1080, iudl::NV21}, {360, 360, iudl::RGBA},
    {1024, 768, iudl::NV12}, {96, 64, iudl::BGR},
};
const int kOrientations[] = {0, 90, 180, 270};

std::size_t frame_bytes(const FrameKind& k) {
  const std::size_t pixels = static_cast<std::size_t>(k.width) * k.height;
  switch (k.format) {
    case iudl::NV21:
    case iudl::NV12:
      return pixels * 3 / 2;
    case iudl::RGBA:
      return pixels * 4;
    default:
      return pixels * 3;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 10000;
  sd_fuzz::quiet_engine_log();

  sd_test::TempDir models_a, models_b;
  sd_fuzz::write_scripted_models(models_a.path(), "v5");
  sd_fuzz::write_scripted_models(models_b.path(), "v7");
  const std::string roots[2] = {models_a.path() + "/", models_b.path() + "/"};
  const iudl::Mode modes[3] = {iudl::OVX, iudl::OVX_FRAME, iudl::CH};

  // One buffer per frame kind, filled with a texture that is not dark.
  std::vector<std::vector<char>> buffers;
  for (const FrameKind& k : kFrames) {
    std::vector<char> b(frame_bytes(k));
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(50 + (i * 37 + i / 4096) % 150);
    buffers.push_back(std::move(b));
  }

  // The control thread swaps the detector under this lock; the query thread holds it per query
  // round (the application stops querying a detector before destroying it).
  std::mutex detector_mutex;
  iudl::SceneDetectorAbstract* detector = nullptr;
  std::atomic<bool> stop{false};
  std::atomic<long> query_rounds{0};
  std::atomic<long> records_seen{0};

  auto create = [&](int cycle) {
    iudl::SceneDetectorAbstract* d = SceneDetector_initialize();
    const int seen = sd_fuzz::init_reports();
    if (d->initialize(&sd_fuzz::record_init, roots[cycle % 2].c_str(), modes[cycle % 3]) != 1) {
      std::fprintf(stderr, "soak: initialize refused\n");
      std::exit(1);
    }
    bool ok = false;
    if (!sd_fuzz::wait_init_report(seen, 30000, &ok) || !ok) {
      std::fprintf(stderr, "soak: initialization did not succeed (cycle %d)\n", cycle);
      std::exit(1);
    }
    return d;
  };

  {
    std::lock_guard<std::mutex> lock(detector_mutex);
    detector = create(0);
  }

  std::thread queries([&] {
    iudl::SceneInfo infos[iudl::SCENE_SUPPORTED_CATEGORIES_MAX];
    while (!stop.load()) {
      {
        std::lock_guard<std::mutex> lock(detector_mutex);
        if (detector != nullptr) {
          int count = iudl::SCENE_SUPPORTED_CATEGORIES_MAX;
          detector->getFrameTagsSceneInfo(count, infos);
          for (int i = 0; i < count; ++i) records_seen += static_cast<long>(std::strlen(infos[i].display_string) > 0);
          iudl::SceneInfo top{};
          detector->getTopNSceneInfo(1, top);
        }
      }
      ++query_rounds;
      std::this_thread::yield();
    }
  });

  int cycles = 0, reinits = 0, reinits_accepted = 0, tagged = 0, refused = 0;
  long warm_hwm = -1, warm_rss = -1;
  const int warm_up = frames / 5;
  const auto start = std::chrono::steady_clock::now();
  std::printf("%8s %10s %10s %8s\n", "frames", "VmRSS_kB", "VmHWM_kB", "seconds");

  for (int f = 0; f < frames; ++f) {
    if (f > 0 && f % 1000 == 0) {
      // Destroy and create anew, the way the camera application closes and reopens.
      std::lock_guard<std::mutex> lock(detector_mutex);
      SceneDetector_destroy(detector);
      ++cycles;
      detector = create(cycles);
    } else if (f > 0 && f % 250 == 0) {
      // Re-initialize the living detector for the other model directory; queries keep running.
      const int seen = sd_fuzz::init_reports();
      ++reinits;
      if (detector->initialize(&sd_fuzz::record_init, roots[(cycles + reinits) % 2].c_str(),
                               modes[(cycles + reinits) % 3]) == 1) {
        ++reinits_accepted;
        bool ok = false;
        if (!sd_fuzz::wait_init_report(seen, 30000, &ok)) {
          std::fprintf(stderr, "soak: no report after re-initialization\n");
          return 1;
        }
      }
    }

    if (f % 7 == 0) {
      // One face, in the frame's own coordinates.
      const std::int32_t face[12] = {300, 100, 300, 100, 90, 1, 150, 150, 250, 150, 200, 250};
      detector->setSceneInfo(const_cast<char*>(reinterpret_cast<const char*>(face)), 1, iudl::FACES);
    }
    const int k = (f * 7 + f / 10) % static_cast<int>(sizeof(kFrames) / sizeof(kFrames[0]));
    const int r = detector->execute(buffers[static_cast<std::size_t>(k)].data(), kFrames[k].width, kFrames[k].height,
                                    kOrientations[f % 4], kFrames[k].format);
    (r == 1 ? tagged : refused) += 1;

    if ((f + 1) % 500 == 0) {
      const long rss = status_kb("VmRSS:");
      const long hwm = status_kb("VmHWM:");
      const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::printf("%8d %10ld %10ld %8.1f\n", f + 1, rss, hwm, secs);
      std::fflush(stdout);
      if (f + 1 == warm_up) {
        warm_hwm = hwm;
        warm_rss = rss;
      }
    }
  }

  stop = true;
  queries.join();
  {
    std::lock_guard<std::mutex> lock(detector_mutex);
    SceneDetector_destroy(detector);
    detector = nullptr;
  }

  const long end_hwm = status_kb("VmHWM:");
  const long end_rss = status_kb("VmRSS:");
  std::printf(
      "frames %d: tagged %d, not tagged %d; destroy/create cycles %d, re-initializations %d "
      "(%d accepted); query rounds %ld\n",
      frames, tagged, refused, cycles, reinits, reinits_accepted, query_rounds.load());
  std::printf("after warm-up (%d frames): VmRSS %ld kB, VmHWM %ld kB; at the end: VmRSS %ld kB, VmHWM %ld kB\n",
              warm_up, warm_rss, warm_hwm, end_rss, end_hwm);
  // Flat: the peak after warm-up may grow by at most 10 % (allocator and sanitizer caches settle).
  if (warm_hwm > 0 && end_hwm > warm_hwm + warm_hwm / 10) {
    std::printf("soak: FAIL, peak resident memory grew after warm-up\n");
    return 1;
  }
  if (tagged == 0) {
    std::printf("soak: FAIL, no frame was tagged\n");
    return 1;
  }
  std::printf("soak: OK\n");
  return 0;
}
