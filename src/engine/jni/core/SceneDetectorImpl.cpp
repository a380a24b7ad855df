#include "SceneDetectorImpl.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <exception>
#include <iostream>
#include <utility>

#include "FaceSceneRules.h"
#include "FrameFaces.h"
#include "FrameTaggerState.h"
#include "WorkingModeRestore.h"
#include "frame_geometry.h"
#include "frame_rules.h"
#include "image/image_utils.h"
#include "image/upright_crop.h"
#include "model_info/ModeProfile.h"
#include "model_info/VersionProfile.h"
#include "net/NetworkFrame.h"
#include "types/get_scene_info_from_tag.h"
#include "utils/kav_log.h"

namespace iudl {

using Impl = SceneDetector::SceneDetectorImpl;

namespace {

constexpr const char* kInvalidText = "Invalid";

}  // namespace

Impl::SceneDetectorImpl() {
  KAV_LOG("QK Debug: Using OVX Version Built: %s", current_date_time().c_str());
  KAV_LOG("QK Debug: %s", versionLog().c_str());
  KAV_LOG("QK Debug: OVX version built: %s", versionLog().c_str());
}

Impl::~SceneDetectorImpl() {
  start.join_thread();
  // A callback running on a network's thread (or on the watchdog's) may be inside a frame of this
  // detector: everything goes only once it has returned, and no report begins after this.
  start.close_reports();
  KAV_LOG("QK Debug: Destruct of SceneDetectorImpl completed");
  // Networks still opening report through the factory into this object while they shut down, so
  // they go first, while everything they may touch is still alive. Destroyed from inside the
  // callback, this is where the networks and the runtime are released: nothing of the detector is
  // left for the library's thread once the callback returns.
  start.release_networks();
}

void Impl::set_tagger_factory_maker(TaggerFactoryMaker maker) { start.set_tagger_factory_maker(std::move(maker)); }

std::string Impl::versionLog() { return "OVX Code Version: v8.0.1, Type: 64 bit, CXX: Clang"; }

std::string Impl::current_date_time() { return std::string(__DATE__) + " " + __TIME__ + " IST"; }

int Impl::initialize(void (*callback)(bool, int)) {
  return initialize(callback, config->getModelFilePath(), config->getMode());
}

int Impl::initialize(void (*callback)(bool, int), const std::string& model_path, Mode mode) {
  return start.initialize(callback, model_path, mode);
}

void Impl::internal_initialize() { start.internal_initialize(); }

void Impl::initialize_tagger_callback() { start.initialize_tagger_callback(); }

int Impl::execute(char* buffer, int width, int height, ImageFormat format, int orientation) {
  const auto start = std::chrono::steady_clock::now();
  const std::lock_guard<TurnLock> one_frame(frame_lock);
  const FrameFaces faces_of_this_frame(*face_info);
  // Until a later step says otherwise: an exception out of the frame leaves this.
  last_outcome = ExecuteOutcome::Failed;
  // Nothing may be read past the caller's buffer: refuse frames whose layout cannot be held. The
  // frame's pixels are counted in int from here on (its area, the darkness share, box shares).
  if (!is_frame_acceptable(buffer, width, height, format) || static_cast<std::int64_t>(width) * height > INT_MAX) {
    KAV_LOG(
        "QK Debug: Execute called with an unusable frame (buffer %s, %d x %d, format %d). "
        "Execute aborted !",
        buffer == nullptr ? "null" : "set", width, height, static_cast<int>(format));
    last_outcome = ExecuteOutcome::Unusable;
    return 0;
  }
  face_info->setImageSize(width, height);
  face_info->setImageOrientation(orientation);

  const int result = execute_frame(width, height, orientation, [&] {
    // Nothing of the frame is converted here: each network input is resized straight from the
    // camera buffer, which outlives the frame.
    auto crop = std::make_shared<UprightCrop>(buffer, width, height, format, orientation, cropper, &frame_pairs);
    if (!crop->rect().empty()) note_crop(crop->rect());
    return FrameImage(std::shared_ptr<const CropPixels>(std::move(crop)));
  });

  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  KAV_LOG("QK Debug: Time taken for execution  preprocessing+NN+Postprocessing: %0.3f ms",
          static_cast<double>(micros) / 1000.0);
  return result;
}

int Impl::execute(cv::Mat image, int orientation) {
  const std::lock_guard<TurnLock> one_frame(frame_lock);
  const FrameFaces faces_of_this_frame(*face_info);
  return execute_frame(image.cols, image.rows, orientation,
                       [&] { return FrameImage(image.empty() ? cv::Mat() : preprocess_image(image, orientation)); });
}

int Impl::execute_frame(int frame_width, int frame_height, int orientation,
                        const std::function<FrameImage()>& prepare) {
  if (!start.ready()) {
    KAV_LOG("QK Debug: Execute called without proper init completion. Execute aborted !");
    last_outcome = ExecuteOutcome::NotReady;
    return 0;
  }
  const std::shared_ptr<BaseTagger> frame_tagger = start.tagger();
  if (!frame_tagger) {
    KAV_LOG("QK Debug: Execute called without proper tagger initialization. Execute aborted !");
    last_outcome = ExecuteOutcome::NotReady;
    return 0;
  }
  const FrameImage image = prepare();
  if (image.empty()) {
    KAV_LOG("QK Debug: Execute called with an empty image. Execute aborted !");
    last_outcome = ExecuteOutcome::Failed;
    return 0;
  }

  KAV_LOG("QK Debug: Execute called.");
  SceneResultStore::Locked frame_results = results.lock();
  // A network asked again for an input it already answered in this frame answers from memory.
  const NetworkFrame network_frame;
  const FrameTaggerState tagger_state_of_this_frame(*frame_tagger);
  const Mode mode = config->getMode();
  const VersionProfile::CoreRules& rules = VersionProfile::of(config->getVersion()).core;

  std::vector<Entity>& face_entities = frame_results.face_entities();
  if (ModeProfile::of(mode).uses_face_metadata) face_entities = get_tags_from_face_info(image, face_info);
  if (image.is_dark()) {
    answer_dark_frame(frame_results);
    last_outcome = ExecuteOutcome::Dark;
    return 0;
  }

  KAV_LOG("QK Debug: Calling Tagger for entities");
  frame_results.clear();
  std::vector<Entity> tags;
  const bool text_invalid = rules.text_invalid_first && text_invalid_gate(image, tags);
  const bool face_with_text = !face_entities.empty() && face_entities[0].scene_category == SCENE_FACEWITHTEXT;
  if (!text_invalid && !face_with_text) {
    if (!tag_frame(image, tags)) {
      last_outcome = ExecuteOutcome::Failed;
      return 0;
    }
    if (rules.checks_others_ch(mode) && is_person_or_people(tags[0])) recheck_person(image, tags);
  }
  keep_salient_persons(tags, *face_info, crop_x, crop_y, frame_results.entities());

  set_scene_info_from_entities(frame_results);
  // After the records are made: a renamed entity shows its new text through its record.
  filter_supported_categories(frame_results.entities());
  frame_results.rotate_records(frame_width, frame_height, orientation);

  last_outcome = ExecuteOutcome::Tagged;
  return 1;
}

void Impl::answer_dark_frame(SceneResultStore::Locked& frame_results) {
  KAV_LOG("QK Debug: Image is dark.");
  frame_results.set_invalid_record();
}

bool Impl::text_invalid_gate(FrameImage image, std::vector<Entity>& tags) {
  get_tags_from_tagger(image, SCENE_ONLY, tags);
  return !tags.empty() && tags[0].scene_category == SCENE_INVALID_TEXT;
}

bool Impl::tag_frame(FrameImage image, std::vector<Entity>& tags) {
  tags.clear();
  if (get_tags_from_tagger(image, tags) == 0) return false;
  assign_scene_category(tags);
  if (tags.empty()) tags.push_back(Entity(SCENE_NONE, kInvalidText, 0.0f, Rectangle(0, 0, 0, 0)));
  return true;
}

void Impl::recheck_person(FrameImage image, std::vector<Entity>& tags) {
  KAV_LOG("RX Debug: Others_CH verification started");
  std::vector<Entity> check;
  get_tags_from_tagger(image, SCENE_ONLY, check);
  const int others = others_ch_position(check);
  if (others >= 0) {
    KAV_LOG("RX Debug: Found Others_CH at pos:%d, while verifying for People", others);
    tags = {check[static_cast<std::size_t>(others)]};
  }
  if (person_on_text(tags[0], check)) {
    KAV_LOG("RX Debug: Found Person/People on Text ~~~~~~~~~~~");
    tags = {check[0]};
  }
}

cv::Mat Impl::preprocess_image(cv::Mat image, int orientation) {
  cv::Rect rect;
  // Into the buffers of the previous frame when nothing holds on to them any more.
  const cv::Mat crop = cropper.crop(image, orientation, rect);
  if (!rect.empty()) note_crop(rect);
  return crop;
}

void Impl::note_crop(const cv::Rect& rect) {
  crop_x = rect.x;
  crop_y = rect.y;
  KAV_LOG("QK Debug: Crop correction ROI left: %d, top: %d, width: %d, height: %d", rect.x, rect.y, rect.width,
          rect.height);
}

int Impl::get_tags_from_tagger(FrameImage image, WorkingMode mode, std::vector<Entity>& tags) {
  const std::shared_ptr<BaseTagger> t = start.tagger();
  if (!t) return 0;
  try {
    if (mode != working_mode) {
      t->set_working_mode(mode);
      // Restored on every way out: a throwing tagger must not keep the switched mode.
      WorkingModeRestore restore(*t, working_mode);
      tags = t->get_tags(image);
    } else {
      tags = t->get_tags(image);
    }
    assign_scene_category(tags);
    return 1;
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    KAV_LOG("QK Debug: %s", e.what());
    return 0;
  } catch (...) {
    KAV_LOG("QK Debug: Unknown exception caught in execute");
    return 0;
  }
}

int Impl::get_tags_from_tagger(FrameImage image, std::vector<Entity>& tags) {
  return get_tags_from_tagger(image, working_mode, tags);
}

std::vector<Entity> Impl::get_tags_from_face_info(FrameImage image, std::shared_ptr<FaceInfo> faces) {
  if (!faces) return {};
  const FaceSceneRules rules(VersionProfile::of(config->getVersion()).core, crop_x, crop_y,
                             [this](FrameImage frame, WorkingMode mode, std::vector<Entity>& tags) {
                               get_tags_from_tagger(std::move(frame), mode, tags);
                             });
  return rules.result(std::move(image), *faces);
}

void Impl::assign_scene_category(std::vector<Entity>& tags) {
  for (Entity& e : tags) e.scene_category = get_scene_info_from_tag(e.display_string);
}

void Impl::filter_supported_categories(std::vector<Entity>& tags) {
  apply_category_rules(tags, config->getMode(), VersionProfile::of(config->getVersion()).core.face_rule);
}

void Impl::set_scene_info_from_entities(SceneResultStore::Locked& frame_results) {
  std::vector<Entity>& entities = frame_results.entities();
  if (!frame_results.face_entities().empty()) {
    KAV_LOG("QK Debug: Found entities from FaceInfo");
    entities = frame_results.face_entities();
  }
  if (VersionProfile::of(config->getVersion()).core.rules_before_records) filter_supported_categories(entities);
  assign_scene_category(entities);
  if (!ModeProfile::of(config->getMode()).modules.scores_reported) {
    for (Entity& e : entities) {
      e.score = 0.0f;
      KAV_LOG("Return: scene_info: e.scene_category: %d, e.display_string: %s", static_cast<int>(e.scene_category),
              e.display_string.c_str());
    }
  }
  frame_results.make_records(crop_x, crop_y);
}

int Impl::getTopNSceneInfo(int n, SceneInfo& info) {
  const SceneResultStore::Locked stored = results.lock();
  if (n < 1 || !start.ready() || !stored.record(n, info)) return 0;
  if (info.scene_category == SCENE_INVALID_TEXT) {
    KAV_LOG("QK Debug: Update SCENE_INVALID_TEXT");
    info.scene_category = SCENE_TEXT;
  }
  return 1;
}

int Impl::getFrameTagsSceneInfo(int& count, SceneInfo* infos) {
  const SceneResultStore::Locked stored = results.lock();
  if (count < 1 || infos == nullptr) {
    count = 0;
    return 1;
  }
  count = stored.copy_records(count, infos);
  return 1;
}

int Impl::getSupportedSceneCategory(int* categories) {
  const std::vector<int>& list = VersionProfile::of(config->getVersion()).supported_categories;
  if (list.size() > static_cast<std::size_t>(SCENE_SUPPORTED_CATEGORIES_MAX)) {
    KAV_LOG("QK Debug: assert SCENE_CATEGORY_COUNT(%d) >= supported_categories", SCENE_SUPPORTED_CATEGORIES_MAX);
    return -1;
  }
  if (categories != nullptr) std::copy(list.begin(), list.end(), categories);
  return static_cast<int>(list.size());
}

int Impl::setSceneInfo(char* data, int size, MetaInfo kind) {
  // Not while a frame (one run from a completion callback, say) is using the face information.
  const std::lock_guard<TurnLock> one_frame(frame_lock);
  if (data == nullptr) {
    face_info->clear();
    KAV_LOG("QK Debug: Metadata value NULL");
    return 0;
  }
  if (size <= 0) {
    face_info->clear();
    KAV_LOG("QK Debug: datasize is NULL");
    return 0;
  }
  if (static_cast<int>(kind) > 4) return 1;
  return face_info->setFaceInfo(data, size, kind) ? 1 : 0;
}

int Impl::getIdleTime() { return VersionProfile::of(config->getVersion()).idle_time_ms; }

int Impl::getAccThreshold() { return static_cast<int>(acc_threshold); }

}  // namespace iudl
