// Random bytes as a module's "_cnn.info" file: read directly by the info-file readers, then through
// a whole initialization of the facade and one frame. Whatever the file holds, the readers answer
// with their fixed key set and initialization reports once, success or failure.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "common/FuzzInput.h"
#include "common/fuzz_support.h"
#include "iudl/SceneDetector.h"
#include "model_info/sys_utils.h"
#include "support/temp_dir.h"

namespace {

// The position in this array is the bit number that selects the module in the fuzzer's first input
// byte.
const char* const kModules[] = {"ovx_classifier", "ovx_detector", "ovx_verifier"};

// Holds only the model directory, written once and reused by each input. The detector is not kept
// here, because one that had initialized successfully would refuse a second initialize with the
// same path.
struct Fixture {
  sd_test::TempDir models;
  Fixture() {
    sd_fuzz::quiet_engine_log();
    sd_fuzz::write_scripted_models(models.path(), "v5");
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Rewrites a module's info file in place. Truncating a file to nothing and writing it again makes
// some file systems flush it to disk on close, which would cost more than the rest of an input; an
// unchanged file is not touched at all.
void write_info(const std::string& root, int module, const std::string& contents) {
  static std::string written[3];
  static bool exists[3] = {false, false, false};
  if (exists[module] && written[module] == contents) return;
  const std::string path = root + kModules[module] + "/" + kModules[module] + "_cnn.info";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  if (fd < 0) sd_fuzz::fail("cannot open an info file for writing");
  std::size_t done = 0;
  while (done < contents.size()) {
    const ssize_t n = ::pwrite(fd, contents.data() + done, contents.size() - done, static_cast<off_t>(done));
    if (n <= 0) sd_fuzz::fail("cannot write an info file");
    done += static_cast<std::size_t>(n);
  }
  if (::ftruncate(fd, static_cast<off_t>(contents.size())) != 0) sd_fuzz::fail("cannot size an info file");
  ::close(fd);
  written[module] = contents;
  exists[module] = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fixture& f = fixture();
  FuzzInput in(data, size);
  const std::uint8_t which = in.u8();  // bit i: module i gets the fuzzed file
  const std::uint8_t mode_byte = in.u8();
  const std::string contents = in.rest();
  const std::string root = f.models.path() + "/";

  for (int i = 0; i < 3; ++i) {
    write_info(root, i, (which & (1u << i)) || (which & 7) == 0 ? contents : "{\"version_id\":\"v5\"}");
  }

  static const iudl::Mode modes[] = {iudl::OVX, iudl::CH, iudl::OVX_VIDEO, iudl::OVX_FRAME};
  const iudl::Mode mode = modes[mode_byte % 4];

  // What an initialization takes from the files is exactly what these two readers answer for each
  // module; the rest of its work (opening the scripted networks, building the version's taxonomy
  // store, tagging a frame) follows from those answers and the mode alone.
  std::string answers = std::to_string(static_cast<int>(mode));
  for (const char* module : kModules) {
    answers += '\n' + get_model_version(module, root);
    const auto props = get_model_properties(module, root);
    for (const char* key : {"version_id", "model_type", "precision", "model_path", "latency"}) {
      if (props.count(key) != 1) sd_fuzz::fail("model properties without one of their keys");
    }
    if (props.size() != 5) sd_fuzz::fail("model properties with keys beyond the five");
    for (const auto& entry : props) answers += '\n' + entry.first + '=' + entry.second;
  }

  // The whole initialization costs some hundred times the reads in a fuzzing build, so it runs once for each distinct
  // set of answers: a later input with the same answers would drive it down the same path. An input replayed on its own
  // always runs it.
  static std::set<std::string> initialized;
  // Bounded, so that a long run's memory does not grow with it; forgetting only costs time.
  if (initialized.size() >= (1u << 16)) initialized.clear();
  if (!initialized.insert(answers).second) return 0;
  iudl::SceneDetector detector;
  sd_fuzz::use_synchronous_loading(detector);
  const int seen = sd_fuzz::init_reports();
  if (detector.initialize(&sd_fuzz::record_init, root.c_str(), mode) != 1) {
    sd_fuzz::fail("initialize refused a fresh detector");
  }
  bool ok = false;
  if (!sd_fuzz::wait_init_report(seen, 20000, &ok)) sd_fuzz::fail("no completion report");
  // Exactly one report per initialization.
  if (sd_fuzz::init_reports() != seen + 1) sd_fuzz::fail("more than one completion report");

  int categories[iudl::SCENE_SUPPORTED_CATEGORIES_MAX];
  const int n = detector.getSupportedSceneCategory(categories);
  if (n < 0 || n > iudl::SCENE_SUPPORTED_CATEGORIES_MAX) sd_fuzz::fail("supported category count out of range");
  (void)detector.getIdleTime();
  (void)detector.getModelVersion();

  const int w = 64, h = 48;
  std::vector<char> frame(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<char>(60 + i % 100);
  const int r = detector.execute(frame.data(), w, h, 0, iudl::BGR);
  if (!ok && r != 0) sd_fuzz::fail("a frame was tagged after a failed initialization");
  sd_fuzz::check_results(detector);
  return 0;
}
