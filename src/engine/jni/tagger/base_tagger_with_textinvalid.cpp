#include "tagger/base_tagger_with_textinvalid.h"

#include <utility>

#include "tagger/classifier/base_classifier_with_textinvalid.h"
#include "tagger/utils/image_transformer.h"
#include "utils/kav_log.h"

namespace {

// Takes the invalid-text score out of the vector, so that the TextInvalid tag maps to 0 and
// invalid text reaches the tagger only through the flags. A vector too short to hold the entry
// has none: it is left alone.
void clean_text_invalid(std::vector<float>& scores, TextInvalidTags& record) {
  const std::size_t index = BaseClassifier_with_textinvalid::kTextInvalidIndex;
  if (scores.size() <= index) return;
  const float v = scores[index];
  if (v > 0) record.text_invalid_seen = 1;
  if (static_cast<double>(v) > 0.63) record.text_invalid_confident = 1;
  scores[index] = 0;
}

}  // namespace

void BaseTagger_with_textinvalid::set_image_classifier(std::shared_ptr<BaseClassifier_with_textinvalid> classifier) {
  textinvalid_classifier = classifier;
  BaseTagger::set_image_classifier(std::move(classifier));
}

TextInvalidTags BaseTagger_with_textinvalid::get_scene_tags_v7(FrameImage image) {
  TextInvalidTags record;
  if (textinvalid_classifier && image_tag_mapper) {
    // The flags are known only when this step classifies the frame itself; a cached vector was
    // cleaned when it was made.
    if (features.empty()) {
      features = textinvalid_classifier->classify(image);
      clean_text_invalid(features, record);
    }
    record.tags = image_tag_mapper->map(features);
  }
  if (image_tag_filterer) {
    record.tags = image_tag_filterer->filter(std::move(record.tags));
    KAV_LOG("TQ Debug: output size after filterer:%lu", static_cast<unsigned long>(record.tags.size()));
  }
  return record;
}

TextInvalidTags BaseTagger_with_textinvalid::get_roi_tags_v7(FrameImage image, std::vector<Entity> rois) {
  TextInvalidTags record;
  if (roi_classifier && roi_tag_mapper) {
    for (const Entity& roi : rois) {
      const FrameImage roi_image = get_expanded_image_crop(image, roi.box);
      std::vector<float> scores = roi_classifier->classify(roi_image);
      // The flags accumulate over the regions, while the tags are those of the last one.
      clean_text_invalid(scores, record);
      roi_tag_mapper->set_roi_entity(std::make_shared<Entity>(roi));
      record.tags = roi_tag_mapper->map(std::move(scores));
    }
  }
  if (roi_tag_filterer) {
    roi_tag_filterer->set_image_dimensions(image.cols, image.rows);
    roi_tag_filterer->set_roi_entities(rois);
    record.tags = roi_tag_filterer->filter(std::move(record.tags));
  }
  return record;
}
