/*
 * Turns one frame into tags by two routes. The region route detects boxes, filters them,
 * classifies a crop per box and maps its scores, while the scene route classifies the whole frame
 * and maps that vector. The scene scores stay in features after get_tags returns, so clear_state
 * has to run between frames, or the next scene result is mapped from the earlier frame's scores.
 */
#include "tagger/base_tagger.h"

#include <utility>

#include "tagger/utils/image_transformer.h"
#include "utils/kav_log.h"

std::vector<Entity> BaseTagger::get_tags(FrameImage image) {
  std::vector<Entity> tags;
  if (image.cols == 0 || image.rows == 0) return tags;
  if (working_mode == ROI_AND_SCENE || working_mode == ROI_ONLY) {
    std::vector<Entity> rois = get_rois(image);
    tags = get_roi_tags(image, rois);
  }
  // The branches are never merged: a non-empty region result is the whole answer.
  if ((working_mode == ROI_AND_SCENE || working_mode == SCENE_ONLY) && tags.empty()) {
    tags = get_scene_tags(image);
  }
  return tags;
}

std::vector<Entity> BaseTagger::get_rois(FrameImage image) {
  std::vector<Entity> rois = get_unfiltered_rois(image);
  return get_filtered_rois(std::move(rois), image);
}

std::vector<Entity> BaseTagger::get_unfiltered_rois(FrameImage image) {
  if (!roi_detector) return {};
  return roi_detector->detect(image);
}

std::vector<Entity> BaseTagger::get_filtered_rois(std::vector<Entity> rois, FrameImage image) {
  if (!roi_filterer) return rois;
  // filter receives only the boxes, so the size and the image have to be set before it runs.
  roi_filterer->set_image_dimensions(image.cols, image.rows);
  roi_filterer->set_image(image);
  return roi_filterer->filter(std::move(rois));
}

std::vector<Entity> BaseTagger::get_roi_tags(FrameImage image, std::vector<Entity> rois) {
  std::vector<Entity> result;
  if (image.cols == 0 || image.rows == 0) return result;
  if (roi_classifier && roi_tag_mapper) {
    // Each region's list replaces the one before it; the filterers pass one region by default.
    for (const Entity& roi : rois) {
      const FrameImage roi_image = get_expanded_image_crop(image, roi.box);
      std::vector<float> scores = roi_classifier->classify(roi_image);
      // map receives only the scores, so the region is handed over first, as a copy that outlives
      // this loop.
      roi_tag_mapper->set_roi_entity(std::make_shared<Entity>(roi));
      result = roi_tag_mapper->map(std::move(scores));
    }
  }
  // This runs even when no region was classified, so the filterer also gets to see an empty list.
  if (roi_tag_filterer) {
    roi_tag_filterer->set_image_dimensions(image.cols, image.rows);
    roi_tag_filterer->set_roi_entities(rois);
    result = roi_tag_filterer->filter(std::move(result));
  }
  return result;
}

std::vector<Entity> BaseTagger::get_scene_tags(FrameImage image) {
  std::vector<Entity> result;
  if (image_classifier && image_tag_mapper) {
    // An empty vector doubles as the mark for not yet classified, so a classification that
    // returned nothing is tried again on the next call.
    if (features.empty()) features = image_classifier->classify(image);
    result = image_tag_mapper->map(features);
  }
  if (image_tag_filterer) {
    result = image_tag_filterer->filter(std::move(result));
    KAV_LOG("TQ Debug: output size after filterer:%lu", static_cast<unsigned long>(result.size()));
  }
  return result;
}

void BaseTagger::set_working_mode(WorkingMode mode) { working_mode = mode; }

void BaseTagger::clear_state() { features.clear(); }
