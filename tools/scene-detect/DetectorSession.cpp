/*
 * Wraps the detector library's C entry points and its asynchronous start-up in blocking calls.
 * initialize starts the opening of the models and sleeps until the callback has filled the shared
 * report or time runs out; after Ready, each execute is followed by records to fetch that frame's
 * results. The report is shared by the whole process, so only one initialization may be under way
 * at a time.
 */
#include "DetectorSession.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "iudl/SceneDetectorAbstract.h"

namespace scene_detect {
namespace {

// The completion callback is a plain function pointer, so its report lands in process-wide state.
struct InitReport {
  std::mutex mutex;
  std::condition_variable changed;
  bool arrived = false;
  bool ok = false;
  std::chrono::steady_clock::time_point at;
};

InitReport& report() {
  static InitReport r;
  return r;
}

void on_initialized(bool ok, int /*mode*/) {
  InitReport& r = report();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    r.arrived = true;
    r.ok = ok;
    r.at = std::chrono::steady_clock::now();
  }
  r.changed.notify_all();
}

}  // namespace

DetectorSession::DetectorSession() : detector_(SceneDetector_initialize()) {}

DetectorSession::~DetectorSession() { SceneDetector_destroy(detector_); }

DetectorSession::InitResult DetectorSession::initialize(const std::string& model_dir, iudl::Mode mode,
                                                        double timeout_s) {
  if (detector_ == nullptr) return InitResult::Refused;
  InitReport& r = report();
  {
    // The report is cleared before the call, since the callback may come before initialize
    // returns. The lock is released again first, because a callback made on this same thread would
    // otherwise deadlock.
    std::lock_guard<std::mutex> lock(r.mutex);
    r.arrived = false;
    r.ok = false;
  }
  const auto start = std::chrono::steady_clock::now();
  if (detector_->initialize(on_initialized, model_dir.c_str(), mode) != 1) return InitResult::Refused;
  std::unique_lock<std::mutex> lock(r.mutex);
  const auto budget = std::chrono::duration<double>(timeout_s);
  // The predicate covers a callback that has already arrived as well as spurious wake-ups.
  if (!r.changed.wait_for(lock, budget, [&r] { return r.arrived; })) return InitResult::TimedOut;
  // The end time was taken inside the callback, so the delay in waking this thread is not counted.
  open_ms_ = std::chrono::duration<double, std::milli>(r.at - start).count();
  return r.ok ? InitResult::Ready : InitResult::Failed;
}

int DetectorSession::execute(char* buffer, int width, int height, int orientation, iudl::ImageFormat format,
                             double& ms) {
  const auto start = std::chrono::steady_clock::now();
  // Needs a live detector, so call it only after Ready and before abandon().
  const int result = detector_->execute(buffer, width, height, orientation, format);
  ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return result;
}

std::vector<Record> DetectorSession::records() {
  // More room than any version reports, so that nothing is cut off.
  constexpr int kRoom = 64;
  iudl::SceneInfo infos[kRoom] = {};
  int count = kRoom;
  std::vector<Record> out;
  if (detector_->getFrameTagsSceneInfo(count, infos) != 1) return out;
  // The second bound keeps reads inside infos whatever count holds.
  for (int i = 0; i < count && i < kRoom; ++i) {
    const iudl::SceneInfo& s = infos[i];
    out.push_back({static_cast<int>(s.scene_category), s.display_string ? s.display_string : "", s.score, s.x, s.y,
                   s.width, s.height});
  }
  return out;
}

int DetectorSession::model_version() { return static_cast<int>(detector_->getModelVersion()); }

}  // namespace scene_detect
