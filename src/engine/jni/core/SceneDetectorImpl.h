#pragma once

#include <opencv2/core.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ExecuteOutcome.h"
#include "SceneResultStore.h"
#include "StartController.h"
#include "TurnLock.h"
#include "face/face_info.h"
#include "frame_geometry.h"
#include "image/frame_image.h"
#include "image/pair_cache.h"
#include "image/upright_cropper.h"
#include "iudl/SceneDetector.h"
#include "iudl/SceneInfo.h"
#include "iudl/SceneTypes.h"
#include "model_info/config.h"
#include "tagger/WorkingMode.h"
#include "tagger/base_tagger.h"
#include "types/Entity.h"
#include "types/Rectangle.h"

namespace iudl {

// The detector behind the facade: initialization, the frame loop with its post-rules, and the
// stored results of the last frame.
class SceneDetector::SceneDetectorImpl {
 public:
  using Completion = StartController::Completion;
  using GetTagger = StartController::GetTagger;
  using TaggerFactoryMaker = StartController::TaggerFactoryMaker;

  SceneDetectorImpl();
  ~SceneDetectorImpl();
  SceneDetectorImpl(const SceneDetectorImpl&) = delete;
  SceneDetectorImpl& operator=(const SceneDetectorImpl&) = delete;

  // Replaces where initializations get their tagger from (the library's own factory by default).
  void set_tagger_factory_maker(TaggerFactoryMaker maker);

  // Initializes for the path and mode the configuration holds.
  int initialize(void (*callback)(bool, int));
  // Initializes for model_path and mode; a refused call leaves the configuration untouched.
  int initialize(void (*callback)(bool, int), const std::string& model_path, Mode mode);
  void internal_initialize();
  void initialize_tagger_callback();
  std::string versionLog();
  std::string current_date_time();

  int execute(char* buffer, int width, int height, ImageFormat format, int orientation);
  int execute(cv::Mat image, int orientation);
  cv::Mat preprocess_image(cv::Mat image, int orientation);
  int get_tags_from_tagger(FrameImage image, WorkingMode mode, std::vector<Entity>& tags);
  int get_tags_from_tagger(FrameImage image, std::vector<Entity>& tags);
  std::vector<Entity> get_tags_from_face_info(FrameImage image, std::shared_ptr<FaceInfo> face_info);
  void assign_scene_category(std::vector<Entity>& tags);
  void filter_supported_categories(std::vector<Entity>& tags);
  void set_scene_info_from_entities(SceneResultStore::Locked& frame_results);

  int getTopNSceneInfo(int n, SceneInfo& info);
  int getFrameTagsSceneInfo(int& count, SceneInfo* infos);
  int getSupportedSceneCategory(int* categories);
  int setSceneInfo(char* data, int size, MetaInfo kind);
  int getIdleTime();
  int getAccThreshold();

  std::shared_ptr<Config> get_config() const { return config; }
  std::shared_ptr<FaceInfo> get_face_info() const { return face_info; }
  bool is_init_in_progress() const { return start.in_progress(); }
  bool is_initialized() const { return start.ready(); }
  ExecuteOutcome last_execute_outcome() const { return last_outcome.load(); }

 private:
  // The frame loop from the refusal checks on; prepare gives the upright, cropped, even-sided image
  // of the width x height frame (empty when there is none).
  int execute_frame(int width, int height, int orientation, const std::function<FrameImage()>& prepare);
  // The frame rules, in their order: the dark check answers a frame too dark to tag; the
  // text-invalid gate's scene-only pass may end the frame with its own result; the frame is tagged
  // (an "Invalid" entity when nothing is found); a Person or People result is re-checked for
  // "Others_CH" and for text beneath it; a Person whose box does not fit the salient face is none.
  void answer_dark_frame(SceneResultStore::Locked& frame_results);
  bool text_invalid_gate(FrameImage image, std::vector<Entity>& tags);
  bool tag_frame(FrameImage image, std::vector<Entity>& tags);
  void recheck_person(FrameImage image, std::vector<Entity>& tags);
  // Remembers the crop's origin and logs it.
  void note_crop(const cv::Rect& rect);
  std::shared_ptr<Config> config = std::make_shared<Config>();
  // One frame at a time: a completion callback may run a frame on a library thread while the
  // application's frame thread runs one, and the kept buffers, the face information and the crop
  // origin serve a single frame. Also held while an accepted initialize rewrites the
  // configuration, so that no frame sees it half written. Taken before the results' mutex.
  TurnLock frame_lock;
  // Per-frame pixel buffers, reused from frame to frame (under frame_lock).
  UprightCropper cropper;
  // The camera row pairs a frame's network inputs read, converted once per frame.
  PairCache frame_pairs;
  int crop_x = 0;
  int crop_y = 0;
  // The last frame's results; their mutex also guards the two initialization flags' writes on the
  // initialization thread and the storing of its handle.
  SceneResultStore results;
  std::shared_ptr<FaceInfo> face_info = std::make_shared<FaceInfo>();
  WorkingMode working_mode = ROI_AND_SCENE;
  float acc_threshold = 1.7f;
  // Written by each execute under frame_lock; read after it returns (the C interface serialises
  // its frames per handle, so the value read is its own frame's).
  std::atomic<ExecuteOutcome> last_outcome{ExecuteOutcome::NotReady};
  // The initializations: the tagger frames use, the ready flag and the application's callback.
  StartController start{config, frame_lock, results};
};

}  // namespace iudl
