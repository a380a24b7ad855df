#pragma once

#include "image/frame_image.h"

#include <memory>
#include <vector>

#include "tagger/base_tagger_with_textinvalid.h"
#include "tagger/versions/head_or_person_in_text.h"
#include "tagger/versions/tagger_inputs.h"

// Version 7: the rules of version 6, and a single TextInvalid answer when the frame shows text that
// cannot be read (from the classifier's invalid-text score and the detector's invalid-text boxes).
class OvxTaggerV7 : public BaseTagger_with_textinvalid {
 public:
  OvxTaggerV7(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
              std::shared_ptr<DataHandler> store);

  std::vector<Entity> get_tags(FrameImage image) override;

  HeadOrPersonInText head_or_person_in_text(std::vector<Entity> rois, FrameImage image);
  // Looks at the first tag only; the caller passes a non-empty list.
  bool check_frame_level_tag(std::vector<Entity> tags, FrameImage image);
  bool scene_text_detected(std::vector<Entity> rois, FrameImage image);

 protected:
  // Version 8 runs exactly this logic; its log lines name its own source file.
  OvxTaggerV7(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
              std::shared_ptr<DataHandler> store, const char* log_file);

  std::shared_ptr<DataHandler> taxonomy;

 private:
  const char* log_file;
};
