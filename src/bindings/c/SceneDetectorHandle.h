#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "core/SceneDetectorImpl.h"
#include "iudl/SceneDetector.h"
#include "iudl/SceneInfo.h"
#include "iudl/scene_detector_c.h"

// What a C caller's scene_detector handle is: the facade, the callback slot that tells its reports
// apart from other handles', and the lock that keeps a frame from replacing the records (and the
// texts they point to) while they are being copied out.
struct SceneDetectorHandle {
  explicit SceneDetectorHandle(std::size_t callback_slot) : slot(callback_slot) {}
  SceneDetectorHandle(const SceneDetectorHandle&) = delete;
  SceneDetectorHandle& operator=(const SceneDetectorHandle&) = delete;

  // True when the last initialization has reported success and no other is running: frames are
  // tagged, and the model version and categories are those of models in use.
  bool models_in_use() { return detector.impl()->is_initialized() && !detector.impl()->is_init_in_progress(); }

  // Copies every record of the last frame into records (reused from call to call). Caller holds
  // frame_mutex.
  void read_records(std::vector<iudl::SceneInfo>& records);

  iudl::SceneDetector detector;
  const std::size_t slot;
  std::mutex frame_mutex;
};
