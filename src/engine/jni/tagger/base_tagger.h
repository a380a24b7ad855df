#pragma once

#include <memory>
#include <opencv2/core.hpp>

#include <utility>
#include <vector>
#include "image/frame_image.h"

#include "tagger/WorkingMode.h"
#include "tagger/interfaces/IClassifier.h"
#include "tagger/interfaces/IDetector.h"
#include "tagger/interfaces/IImageTagFilterer.h"
#include "tagger/interfaces/IROIFilterer.h"
#include "tagger/interfaces/IROITagFilterer.h"
#include "tagger/interfaces/IROITagMapper.h"
#include "tagger/interfaces/ITagMapper.h"
#include "types/Entity.h"

// The per-frame tagging pipeline. It owns no algorithm: it calls its exchangeable components in a
// fixed order. The steps call one another through the virtual operations, so a tagger version
// that overrides one step changes it for the whole pipeline.
class BaseTagger {
 public:
  BaseTagger() = default;
  virtual ~BaseTagger() = default;

  virtual std::vector<Entity> get_tags(FrameImage image);
  virtual std::vector<Entity> get_rois(FrameImage image);
  virtual std::vector<Entity> get_roi_tags(FrameImage image, std::vector<Entity> rois);
  virtual std::vector<Entity> get_scene_tags(FrameImage image);
  virtual std::vector<Entity> get_filtered_rois(std::vector<Entity> rois, FrameImage image);
  virtual std::vector<Entity> get_unfiltered_rois(FrameImage image);

  // An empty pointer switches the step off.
  void set_roi_detector(std::shared_ptr<IDetector> detector) { roi_detector = std::move(detector); }
  void set_roi_filterer(std::shared_ptr<IROIFilterer> filterer) { roi_filterer = std::move(filterer); }
  void set_roi_classifier(std::shared_ptr<IClassifier> classifier) { roi_classifier = std::move(classifier); }
  void set_roi_tag_mapper(std::shared_ptr<IROITagMapper> mapper) { roi_tag_mapper = std::move(mapper); }
  void set_roi_tag_filterer(std::shared_ptr<IROITagFilterer> filterer) { roi_tag_filterer = std::move(filterer); }
  void set_image_classifier(std::shared_ptr<IClassifier> classifier) { image_classifier = std::move(classifier); }
  void set_image_tag_mapper(std::shared_ptr<ITagMapper> mapper) { image_tag_mapper = std::move(mapper); }
  void set_image_tag_filterer(std::shared_ptr<IImageTagFilterer> filterer) { image_tag_filterer = std::move(filterer); }

  void set_working_mode(WorkingMode mode);
  // Forgets the frame's classification, so the next frame is classified anew.
  void clear_state();

 protected:
  std::shared_ptr<IDetector> roi_detector;
  std::shared_ptr<IClassifier> roi_classifier;
  std::shared_ptr<IClassifier> image_classifier;
  std::shared_ptr<IROITagMapper> roi_tag_mapper;
  std::shared_ptr<ITagMapper> image_tag_mapper;
  std::shared_ptr<IROIFilterer> roi_filterer;
  std::shared_ptr<IROITagFilterer> roi_tag_filterer;
  std::shared_ptr<IImageTagFilterer> image_tag_filterer;
  WorkingMode working_mode = ROI_AND_SCENE;
  // The image classifier's output for the current frame, shared by every scene step of the frame.
  std::vector<float> features;
};
