// Frames of random width, height, format and orientation through execute. Where the library can
// hold such a frame, the buffer is exactly the size its layout claims; where the library's own
// frame rules refuse it (a side not positive, an odd side in a 4:2:0 layout, sides whose rows or
// planes overflow the index type), a tiny buffer is handed over and must not be read.
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/FuzzInput.h"
#include "common/fuzz_support.h"
#include "common/repeat_fill.h"
#include "iudl/SceneDetector.h"
#include "support/temp_dir.h"

namespace {

struct Fixture {
  sd_test::TempDir models;
  std::unique_ptr<iudl::SceneDetector> detectors[3];
  Fixture() {
    sd_fuzz::quiet_engine_log();
    sd_fuzz::write_scripted_models(models.path(), "v5");
    const iudl::Mode modes[3] = {iudl::OVX, iudl::OVX_FRAME, iudl::CH};
    for (int i = 0; i < 3; ++i) {
      detectors[i] = std::make_unique<iudl::SceneDetector>();
      if (!sd_fuzz::initialize_and_wait(*detectors[i], models.path(), modes[i])) {
        sd_fuzz::fail("scripted models did not initialize");
      }
    }
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

bool yuv420(int format) { return format == iudl::NV21 || format == iudl::NV12; }

// The bytes the public layout of the format takes, or -1 when no such frame can exist.
long long layout_bytes(int w, int h, int format) {
  if (w <= 0 || h <= 0) return -1;
  const long long pixels = static_cast<long long>(w) * h;
  if (yuv420(format)) return static_cast<long long>(w) * (h + h / 2);
  if (format == iudl::RGBA) return pixels * 4;
  return pixels * 3;
}

// The frames the library documents that it refuses.
bool must_refuse(int w, int h, int format) {
  if (w <= 0 || h <= 0) return true;
  if (yuv420(format) && ((w | h) & 1) != 0) return true;
  return w > INT_MAX / 4 || h > INT_MAX - h / 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fixture& f = fixture();
  FuzzInput in(data, size);
  iudl::SceneDetector& d = *f.detectors[in.below(3)];
  const int w = in.side();
  const int h = in.side();
  const int format = in.format();
  const int orientation = in.orientation();
  const bool null_buffer = (in.u8() & 63) == 0;
  const std::string pixels = in.rest();

  const auto fmt = static_cast<iudl::ImageFormat>(format);
  if (null_buffer) {
    if (d.execute(nullptr, w, h, orientation, fmt) != 0) sd_fuzz::fail("a null buffer was accepted");
    sd_fuzz::check_results(d);
    return 0;
  }
  if (must_refuse(w, h, format)) {
    std::vector<char> tiny(16, 100);
    if (d.execute(tiny.data(), w, h, orientation, fmt) != 0) sd_fuzz::fail("an impossible frame was accepted");
    sd_fuzz::check_results(d);
    return 0;
  }
  const long long bytes = layout_bytes(w, h, format);
  if (bytes > 24LL * 1024 * 1024) return 0;  // a real frame, but more memory than a fuzz run should take

  std::vector<char> buffer(static_cast<std::size_t>(bytes));
  sd_fuzz::fill_pixels(buffer.data(), buffer.size(), pixels);
  const int r = d.execute(buffer.data(), w, h, orientation, fmt);
  if (r != 0 && r != 1) sd_fuzz::fail("execute answered neither 0 nor 1");
  sd_fuzz::check_results(d);
  return 0;
}
