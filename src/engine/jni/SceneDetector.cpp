#include "iudl/SceneDetector.h"

#include <exception>
#include <new>

#include "SceneDetectorImpl.h"
#include "utils/kav_log.h"

namespace iudl {

SceneDetector::SceneDetector() : impl_(new SceneDetectorImpl()) {}

SceneDetector::~SceneDetector() = default;

int SceneDetector::initialize(void (*callback)(bool, int)) {
  return initialize(callback, default_model_path_, default_mode_);
}

int SceneDetector::initialize(void (*callback)(bool, int), const char* model_path) {
  return initialize(callback, model_path, default_mode_);
}

int SceneDetector::initialize(void (*callback)(bool, int), const char* model_path, Mode mode) {
  // No exception may reach the application.
  try {
    impl_->get_config()->setModelFilePath(model_path);
    impl_->get_config()->setMode(mode);
    return impl_->initialize(callback);
  } catch (const std::exception& e) {
    KAV_LOG("QK Debug: Exception - %s", e.what());
    return 0;
  }
}

int SceneDetector::execute(char* buffer, int width, int height, int orientation,
                           ImageFormat format) {
  try {
    return impl_->execute(buffer, width, height, format, orientation);
  } catch (const std::exception& e) {
    KAV_LOG("QK Debug: Exception - %s", e.what());
    return 0;
  }
}

int SceneDetector::getTopNSceneInfo(int n, SceneInfo& info) { return impl_->getTopNSceneInfo(n, info); }

int SceneDetector::getFrameTagsSceneInfo(int& count, SceneInfo* infos) {
  return impl_->getFrameTagsSceneInfo(count, infos);
}

int SceneDetector::getSupportedSceneCategory(int* categories) {
  return impl_->getSupportedSceneCategory(categories);
}

int SceneDetector::setSceneInfo(char* data, int size, MetaInfo kind) {
  return impl_->setSceneInfo(data, size, kind);
}

int SceneDetector::getIdleTime() { return impl_->getIdleTime(); }

int SceneDetector::getAccThreshold() { return impl_->getAccThreshold(); }

Version SceneDetector::getModelVersion() { return impl_->get_config()->getVersion(); }

}  // namespace iudl

extern "C" {

iudl::SceneDetectorAbstract* SceneDetector_initialize() {
  try {
    return new iudl::SceneDetector();
  } catch (const std::exception& e) {
    KAV_LOG("QK Debug: Exception - %s", e.what());
    return nullptr;
  }
}

void SceneDetector_destroy(iudl::SceneDetectorAbstract* detector) { delete detector; }

}  // extern "C"
