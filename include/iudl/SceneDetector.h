#pragma once

#include <memory>

#include "iudl/SceneDetectorAbstract.h"

namespace iudl {

// The facade: holds no logic, forwards every call to its implementation.
class IUDL_EXPORT SceneDetector : public SceneDetectorAbstract {
 public:
  class __attribute__((visibility("hidden"))) SceneDetectorImpl;

  SceneDetector();
  ~SceneDetector() override;
  SceneDetector(const SceneDetector&) = delete;
  SceneDetector& operator=(const SceneDetector&) = delete;

  int initialize(void (*callback)(bool, int)) override;
  int initialize(void (*callback)(bool, int), const char* model_path) override;
  int initialize(void (*callback)(bool, int), const char* model_path, Mode mode) override;
  int execute(char* buffer, int width, int height, int orientation, ImageFormat format) override;
  int getTopNSceneInfo(int n, SceneInfo& info) override;
  int getFrameTagsSceneInfo(int& count, SceneInfo* infos) override;
  int getSupportedSceneCategory(int* categories) override;
  int setSceneInfo(char* data, int size, MetaInfo kind) override;
  int getIdleTime() override;
  int getAccThreshold() override;
  Version getModelVersion() override;

  // For the library's own tests: the implementation behind the facade.
  SceneDetectorImpl* impl() { return impl_.get(); }

 private:
  const char* default_model_path_ = "/system/qelm/image_understanding/db/";
  Mode default_mode_ = OVX;
  std::unique_ptr<SceneDetectorImpl> impl_;
};

}  // namespace iudl
