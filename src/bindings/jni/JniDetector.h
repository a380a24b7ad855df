#pragma once

#include <jni.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "iudl/scene_detector_c.h"

// The native side of one Java SceneDetector: its C handle, the listener its initialization reports
// to, and the frame buffer a YUV_420_888 image is packed into (reused from frame to frame).
class JniDetector {
 public:
  JniDetector(JavaVM* vm, scene_detector* detector) : vm_(vm), detector_(detector) {}
  ~JniDetector();
  JniDetector(const JniDetector&) = delete;
  JniDetector& operator=(const JniDetector&) = delete;

  scene_detector* detector() const { return detector_; }
  std::vector<std::uint8_t>& nv21() { return nv21_; }

  // Starts loading; the listener (may be null) hears the report through report().
  scene_detector_status initialize(JNIEnv* env, const char* model_dir, int mode, jobject listener);

  // The C interface's callback: user is the JniDetector. Runs on a library thread (attached for the
  // call) or inside initialize.
  static void report(scene_detector* detector, int ok, int mode, void* user);

 private:
  JavaVM* const vm_;
  scene_detector* const detector_;
  // Guards listener_: a report reads it on a library thread while a new initialize may replace it.
  std::mutex listener_mutex_;
  jobject listener_ = nullptr;  // a global reference
  std::vector<std::uint8_t> nv21_;
};
