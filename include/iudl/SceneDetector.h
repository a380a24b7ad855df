#pragma once

#include <memory>

#include "iudl/SceneDetectorAbstract.h"

namespace iudl {

// The detector behind SceneDetectorAbstract: every method behaves as documented there, and none
// lets an exception out (a failure inside is logged and answered with the method's failure value:
// 0, -1 for getSupportedSceneCategory, V5 for getModelVersion). Applications create it with
// SceneDetector_initialize and use it through SceneDetectorAbstract; constructing one directly
// (new iudl::SceneDetector) works too and may throw std::bad_alloc like any allocation.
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

  // For the library's own tests: the implementation behind the facade. Not for applications (its
  // type is not exported).
  SceneDetectorImpl* impl() { return impl_.get(); }

 private:
  const char* default_model_path_ = "/system/qelm/image_understanding/db/";
  Mode default_mode_ = OVX;
  std::unique_ptr<SceneDetectorImpl> impl_;
};

}  // namespace iudl
