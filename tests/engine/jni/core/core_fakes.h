#pragma once

#include <opencv2/core.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/SceneDetectorImpl.h"
#include "support/temp_dir.h"
#include "tagger/base_tagger.h"
#include "tagger/interfaces/IClassifier.h"
#include "tagger/interfaces/ITagMapper.h"
#include "types/Entity.h"

namespace core_test {

using Impl = iudl::SceneDetector::SceneDetectorImpl;

inline Entity tag(const std::string& display, float score, Rectangle box = Rectangle(0, 0, 0, 0)) {
  Entity e(display);
  e.score = score;
  e.box = box;
  return e;
}

// A tagger whose answers are scripted per working mode. Runs the real pipeline's state handling
// (working mode, features cache) of BaseTagger.
class ScriptedTagger : public BaseTagger {
 public:
  std::vector<Entity> get_tags(FrameImage image) override {
    modes_seen.push_back(working_mode);
    sizes_seen.push_back(image.size());
    if (throw_in_mode.count(working_mode) != 0) throw std::runtime_error("scripted tagger failure");
    if (use_pipeline) return BaseTagger::get_tags(image);
    return answers[working_mode];
  }

  WorkingMode mode() const { return working_mode; }
  bool has_features() const { return !features.empty(); }

  std::map<int, std::vector<Entity>> answers;
  std::map<int, bool> throw_in_mode;
  // Runs BaseTagger's own branches (with whatever components are set) instead of the script.
  bool use_pipeline = false;
  std::vector<int> modes_seen;
  std::vector<cv::Size> sizes_seen;
};

// A tagger that classifies for real through BaseTagger's scene branch, then fails: the cached
// classification of the failed frame must not serve the next one.
class ClassifyThenThrowTagger : public BaseTagger {
 public:
  std::vector<Entity> get_tags(FrameImage image) override {
    std::vector<Entity> tags = BaseTagger::get_tags(image);
    if (fail) throw std::runtime_error("failure after classification");
    return tags;
  }
  bool has_features() const { return !features.empty(); }
  bool fail = true;
};

class CountingClassifier : public IClassifier {
 public:
  std::vector<float> classify(FrameImage) override {
    ++calls;
    return {0.75f};
  }
  int calls = 0;
};

class FoodMapper : public ITagMapper {
 public:
  FoodMapper() : ITagMapper(nullptr) {}
  std::vector<Entity> map(std::vector<float> probs) override { return {tag("Food", probs.empty() ? 0.0f : probs[0])}; }
};

// Stands in for the tagger factory: records what it was asked and reports as scripted.
class FakeFactory {
 public:
  enum class Report { kNow, kLater, kNever };

  Impl::TaggerFactoryMaker maker() {
    return [this] {
      ++factories_made;
      return Impl::GetTagger([this](std::shared_ptr<Config> config, std::function<void(bool)> completion) {
        return get_tagger(std::move(config), std::move(completion));
      });
    };
  }

  std::shared_ptr<BaseTagger> get_tagger(std::shared_ptr<Config> config, std::function<void(bool)> completion) {
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    std::lock_guard<std::mutex> lock(mutex);
    ++calls;
    seen_config = config;
    had_completion = static_cast<bool>(completion);
    if (throw_error) throw std::runtime_error("factory failure");
    if (completion) {
      if (report == Report::kNow) completion(report_ok);
      if (report == Report::kLater) pending = completion;
    }
    return tagger;
  }

  std::mutex mutex;
  std::shared_ptr<BaseTagger> tagger;
  Report report = Report::kNow;
  bool report_ok = true;
  bool throw_error = false;
  std::chrono::milliseconds delay{0};
  std::function<void(bool)> pending;
  std::shared_ptr<Config> seen_config;
  bool had_completion = false;
  int calls = 0;
  int factories_made = 0;
};

// Collects the application callback's reports (a plain function pointer, hence the global).
struct CallbackLog {
  struct Call {
    bool ok;
    int mode;
  };
  static CallbackLog& instance() {
    static CallbackLog log;
    return log;
  }
  static void record(bool ok, int mode) {
    std::lock_guard<std::mutex> lock(instance().mutex);
    instance().calls.push_back({ok, mode});
  }
  std::vector<Call> take() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Call> out;
    out.swap(calls);
    return out;
  }
  // Mode CH reports after the initialization is marked over, so a test that saw it end may still
  // be ahead of the callback: wait (bounded) for the calls it expects, then take what came.
  std::vector<Call> take_after(std::size_t expected,
                               std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (calls.size() >= expected) break;
      }
      if (std::chrono::steady_clock::now() > end) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return take();
  }
  std::mutex mutex;
  std::vector<Call> calls;
};

// Waits (bounded) for the background initialization to end.
inline bool wait_until_idle(Impl& impl, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (impl.is_init_in_progress()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A bright BGR frame (not dark) of the given size.
inline std::vector<char> bgr_frame(int width, int height, unsigned char value = 128) {
  return std::vector<char>(static_cast<std::size_t>(width) * height * 3, static_cast<char>(value));
}

// One 48-byte face record: bounds (bottom, left, right, top), score, id, eyes and mouth.
inline std::vector<char> face_record(int left, int top, int right, int bottom, int score) {
  std::vector<char> out(48, 0);
  const int32_t values[] = {bottom, left, right, top, score, 1};
  std::memcpy(out.data(), values, sizeof(values));
  return out;
}

// A detector that has reported ready through a scripted factory, fed with bright BGR frames.
class ReadyDetector : public ::testing::Test {
 protected:
  // Ready in the given mode; the version is set afterwards, so any pair can be tried.
  void start(iudl::Mode mode, iudl::Version version) {
    dir.write("ovx_classifier/ovx_classifier_cnn.info", R"({"version_id":"v5"})");
    dir.write("ovx_verifier/ovx_verifier_cnn.info", R"({"version_id":"v5"})");
    factory.tagger = tagger;
    impl.set_tagger_factory_maker(factory.maker());
    impl.get_config()->setModelFilePath(dir.path() + "/");
    impl.get_config()->setMode(mode);
    ASSERT_EQ(impl.initialize(&CallbackLog::record), 1);
    ASSERT_TRUE(wait_until_idle(impl));
    ASSERT_TRUE(impl.is_initialized());
    impl.get_config()->setVersion(version);
    CallbackLog::instance().take();
  }

  int run(int width = 640, int height = 480, int orientation = 0, unsigned char value = 128) {
    frame = bgr_frame(width, height, value);
    return impl.execute(frame.data(), width, height, iudl::BGR, orientation);
  }

  std::vector<iudl::SceneInfo> records() {
    iudl::SceneInfo buf[16];
    int n = 16;
    impl.getFrameTagsSceneInfo(n, buf);
    return std::vector<iudl::SceneInfo>(buf, buf + n);
  }

  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& r : records()) out.emplace_back(r.display_string);
    return out;
  }

  sd_test::TempDir dir;
  std::shared_ptr<ScriptedTagger> tagger = std::make_shared<ScriptedTagger>();
  FakeFactory factory;
  Impl impl;
  std::vector<char> frame;
};

}  // namespace core_test
