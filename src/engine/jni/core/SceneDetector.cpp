#include "iudl/SceneDetector.h"

#include <new>
#include <utility>

#include "SceneDetectorImpl.h"
#include "model_info/VersionProfile.h"
#include "utils/guarded_call.h"

namespace iudl {

namespace {

// A failure is logged under the facade's own name and answered with the call's failure value.
template <typename Result, typename Call>
Result guarded(Result on_failure, Call&& call) noexcept {
  return guarded_call("SceneDetector", on_failure, std::forward<Call>(call));
}

}  // namespace

SceneDetector::SceneDetector() : impl_(new SceneDetectorImpl()) {}

SceneDetector::~SceneDetector() = default;

int SceneDetector::initialize(void (*callback)(bool, int)) {
  return initialize(callback, default_model_path_, default_mode_);
}

int SceneDetector::initialize(void (*callback)(bool, int), const char* model_path) {
  return initialize(callback, model_path, default_mode_);
}

int SceneDetector::initialize(void (*callback)(bool, int), const char* model_path, Mode mode) {
  // The path and mode reach the configuration only once the call is accepted: a frame running
  // meanwhile must never see those of a refused call.
  return guarded(0, [&] { return impl_->initialize(callback, model_path == nullptr ? "" : model_path, mode); });
}

int SceneDetector::execute(char* buffer, int width, int height, int orientation, ImageFormat format) {
  return guarded(0, [&] { return impl_->execute(buffer, width, height, format, orientation); });
}

int SceneDetector::getTopNSceneInfo(int n, SceneInfo& info) {
  return guarded(0, [&] { return impl_->getTopNSceneInfo(n, info); });
}

int SceneDetector::getFrameTagsSceneInfo(int& count, SceneInfo* infos) {
  const int result = guarded(0, [&] { return impl_->getFrameTagsSceneInfo(count, infos); });
  // A failed copy hands out nothing.
  if (result == 0) count = 0;
  return result;
}

int SceneDetector::getSupportedSceneCategory(int* categories) {
  return guarded(-1, [&] { return impl_->getSupportedSceneCategory(categories); });
}

int SceneDetector::setSceneInfo(char* data, int size, MetaInfo kind) {
  return guarded(0, [&] { return impl_->setSceneInfo(data, size, kind); });
}

int SceneDetector::getIdleTime() {
  return guarded(0, [&] { return impl_->getIdleTime(); });
}

int SceneDetector::getAccThreshold() {
  return guarded(0, [&] { return impl_->getAccThreshold(); });
}

Version SceneDetector::getModelVersion() {
  return guarded(VersionProfile::initial_version(), [&] { return impl_->get_config()->getVersion(); });
}

}  // namespace iudl

extern "C" {

iudl::SceneDetectorAbstract* SceneDetector_initialize() {
  return iudl::guarded<iudl::SceneDetectorAbstract*>(nullptr, [] { return new iudl::SceneDetector(); });
}

void SceneDetector_destroy(iudl::SceneDetectorAbstract* detector) { delete detector; }

}  // extern "C"
