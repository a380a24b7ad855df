#pragma once

#include "iudl/SceneInfo.h"
#include "iudl/SceneTypes.h"

#define IUDL_EXPORT __attribute__((visibility("default")))

namespace iudl {

// What the camera application sees of the detector. The slot order of the virtual operations is
// part of the ABI: never reorder, insert or remove.
class IUDL_EXPORT SceneDetectorAbstract {
 public:
  virtual ~SceneDetectorAbstract() = default;
  virtual int initialize(void (*callback)(bool, int)) = 0;
  virtual int initialize(void (*callback)(bool, int), const char* model_path) = 0;
  virtual int initialize(void (*callback)(bool, int), const char* model_path, Mode mode) = 0;
  virtual int execute(char* buffer, int width, int height, int orientation, ImageFormat format) = 0;
  virtual int getTopNSceneInfo(int n, SceneInfo& info) = 0;
  virtual int getFrameTagsSceneInfo(int& count, SceneInfo* infos) = 0;
  virtual int getSupportedSceneCategory(int* categories) = 0;
  virtual int setSceneInfo(char* data, int size, MetaInfo kind) = 0;
  virtual int getIdleTime() = 0;
  virtual int getAccThreshold() = 0;
  virtual Version getModelVersion() = 0;
};

}  // namespace iudl

extern "C" {
// Creates a detector (not yet initialized). Release it with SceneDetector_destroy.
IUDL_EXPORT iudl::SceneDetectorAbstract* SceneDetector_initialize();
// Destroys a detector made by SceneDetector_initialize; a null pointer is ignored.
IUDL_EXPORT void SceneDetector_destroy(iudl::SceneDetectorAbstract* detector);
}
