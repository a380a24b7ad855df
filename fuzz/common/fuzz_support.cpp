/*
 * Starts detectors on models written to disk, waits for their completion reports and reads their
 * results back. Callback and waiting thread meet in one mutex-guarded report counter shared by
 * every detector in the process, so a waiter notes the count before it starts an initialization
 * and then waits for it to rise. The model files are sized from the library's own taxonomy, so
 * layer shapes follow the version asked for. A broken expectation ends in an abort rather than an
 * error code.
 */
#include "common/fuzz_support.h"

#include <android/log.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "core/SceneDetectorImpl.h"
#include "iudl/SceneInfo.h"
#include "model_info/config.h"
#include "tagger/base_tagger.h"
#include "tagger/factory/tagger_factory.h"
#include "taxonomy/data/data_factory.h"
#include "taxonomy/data_handler.h"

namespace sd_fuzz {
namespace {

void silent_logger(const struct __android_logger_data*, const char*) {}

// Guards g_reports and g_last_ok, which change together so that a waiter never pairs a new count
// with an old outcome.
std::mutex g_mutex;
std::condition_variable g_changed;
int g_reports = 0;
bool g_last_ok = false;

void write_file(const std::filesystem::path& path, const std::string& contents) {
  // An ofstream does not create missing directories, so the parents come first; directories that
  // already exist are no error.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

}  // namespace

// Every string not listed gives V5, so "v5", "v1" and an empty string all end there.
iudl::Version version_of(const std::string& v) {
  if (v == "v2") return iudl::V2;
  if (v == "v3") return iudl::V3;
  if (v == "v4") return iudl::V4;
  if (v == "v6") return iudl::V6;
  if (v == "v7") return iudl::V7;
  if (v == "v8") return iudl::V8;
  return iudl::V5;
}

int baseline_count(iudl::Version version, iudl::Mode mode) {
  return DataHandler(DataFactory::get_data(version, mode)).getBaseCount();
}

namespace {

// Raw floats in host byte order without a header: 10 values make 40 bytes.
std::string floats(const std::vector<float>& v) {
  return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(float));
}

}  // namespace

void quiet_engine_log() {
  // Only the variable's presence counts, so SD_FUZZ_LOG=0 keeps the log on too.
  if (std::getenv("SD_FUZZ_LOG") == nullptr) __android_log_set_logger(silent_logger);
}

void record_init(bool ok, int) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_reports;
    g_last_ok = ok;
  }
  // Notified after the lock is released, so a woken waiter does not block on it at once.
  g_changed.notify_all();
}

int init_reports() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_reports;
}

bool wait_init_report(int seen, int timeout_ms, bool* ok) {
  std::unique_lock<std::mutex> lock(g_mutex);
  // The predicate is checked before sleeping, so a report that came before this call is not
  // missed.
  const bool arrived =
      g_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return g_reports > seen; });
  if (ok != nullptr) *ok = arrived && g_last_ok;
  return arrived;
}

void write_module(const std::string& root, const std::string& module, const std::string& version) {
  write_file(std::filesystem::path(root) / module / (module + "_cnn.info"),
             "{\"version_id\":\"" + version + "\",\"model_type\":\"cpu\",\"precision\":\"float32\"}");
}

void write_scripted_models(const std::string& root, const std::string& version, int input_side) {
  // Ends in a comma because each model puts "layers" straight after it.
  const std::string input =
      R"("input":{"width":)" + std::to_string(input_side) + R"(,"height":)" + std::to_string(input_side) + "},";
  const std::filesystem::path dir(root);
  const int classes = baseline_count(version_of(version), iudl::OVX);
  const int verifier_classes = baseline_count(version_of(version), iudl::CH);

  // Most of the weight on one class, the rest spread, so mapping and thresholds both have work.
  std::vector<float> prob(static_cast<std::size_t>(classes), 0.5f / static_cast<float>(classes));
  // With 100 classes each starts at 0.005 and class 12 rises to 0.5, for a sum of 0.995. With 12
  // classes or fewer the weights stay even.
  if (classes > 12) prob[12] = 0.5f;
  write_file(dir / "ovx_classifier" / "prob.f32", floats(prob));
  write_file(dir / "ovx_classifier" / "ovx_classifier.json", "{" + input + R"("layers":{"prob":{"shape":[1,)" +
                                                                 std::to_string(classes) +
                                                                 R"(,1,1],"values":{"file":"prob.f32"}}}})");

  // An even spread that sums to about 1, so no class stands out.
  std::vector<float> vprob(static_cast<std::size_t>(verifier_classes), 1.0f / static_cast<float>(verifier_classes));
  write_file(dir / "ovx_verifier" / "prob.f32", floats(vprob));
  write_file(dir / "ovx_verifier" / "ovx_verifier.json", "{" + input + R"("layers":{"prob":{"shape":[1,)" +
                                                             std::to_string(verifier_classes) +
                                                             R"(,1,1],"values":{"file":"prob.f32"}}}})");

  // One person box and one object box, in the detection-output row layout.
  write_file(dir / "ovx_detector" / "ovx_detector.json",
             "{" + input +
                 R"("layers":{)"
                 R"("detection_out":{"shape":[1,1,2,7],"values":[0,2,0.9,0.2,0.1,0.7,0.9, 0,1,0.8,0.05,0.5,0.4,0.95]},)"
                 R"("output":{"shape":[1,1,1,1],"values":{"fill":0}},)"
                 R"("mbox_loc":{"shape":[1,1,1,1],"values":{"fill":0}},)"
                 R"("mbox_conf":{"shape":[1,1,1,1],"values":{"fill":0}}}})");
  for (const char* module : {"ovx_classifier", "ovx_detector", "ovx_verifier"}) write_module(root, module, version);
}

bool initialize_and_wait(iudl::SceneDetector& detector, const std::string& root, iudl::Mode mode) {
  // Read before initialize, since the report may arrive before that call returns. Read afterwards,
  // a count already raised from 3 to 4 would leave the wait looking for a fifth.
  const int seen = init_reports();
  // The root must not be empty, as back() needs a character.
  const std::string path = root.back() == '/' ? root : root + "/";
  if (detector.initialize(&record_init, path.c_str(), mode) != 1) return false;
  bool ok = false;
  // A timeout aborts, so false from this function means a refused start or a reported failure.
  if (!wait_init_report(seen, 20000, &ok)) fail("no completion report within 20 s");
  return ok;
}

void use_synchronous_loading(iudl::SceneDetector& detector) {
  using Impl = iudl::SceneDetector::SceneDetectorImpl;
  detector.impl()->set_tagger_factory_maker([] {
    auto factory = std::make_shared<TaggerFactory_NX>();
    // The shared pointer captured by value keeps the factory alive as long as the returned
    // function.
    return Impl::GetTagger([factory](std::shared_ptr<Config> config, Impl::Completion done) {
      std::shared_ptr<BaseTagger> tagger = factory->get_tagger(std::move(config), nullptr);
      // Completion is reported before the tagger is returned, and an empty callback is skipped.
      if (done) done(tagger != nullptr);
      return tagger;
    });
  });
}

void fail(const char* what) {
  std::fprintf(stderr, "fuzz expectation failed: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

int check_results(iudl::SceneDetectorAbstract& detector) {
  iudl::SceneInfo infos[iudl::SCENE_SUPPORTED_CATEGORIES_MAX + 1];
  int count = iudl::SCENE_SUPPORTED_CATEGORIES_MAX;
  if (detector.getFrameTagsSceneInfo(count, infos) != 1) fail("getFrameTagsSceneInfo did not return 1");
  if (count < 0 || count > iudl::SCENE_SUPPORTED_CATEGORIES_MAX) fail("record count outside the room given");
  std::size_t total = 0;
  for (int i = 0; i < count; ++i) {
    if (infos[i].display_string == nullptr) fail("record without text");
    // Building a string walks the text up to its NUL, which is what touches the memory.
    total += std::string(infos[i].display_string).size();
  }
  // Goes from 0 to one past the count: with 3 records it asks for 0 to 4. Either answer is
  // accepted, but a refusal must leave the marker score in place.
  for (int n = 0; n <= count + 1; ++n) {
    iudl::SceneInfo top{};
    top.score = -12345;
    const int r = detector.getTopNSceneInfo(n, top);
    if (r == 1) {
      if (top.display_string == nullptr) fail("top record without text");
      total += std::string(top.display_string).size();
    } else if (top.score != -12345) {
      fail("a refused getTopNSceneInfo changed its record");
    }
  }
  return static_cast<int>(total);
}

}  // namespace sd_fuzz
