#pragma once

#include <opencv2/core.hpp>

#include "image/frame_image.h"

#include <vector>

#include "types/Entity.h"

// A large text region with a person or a head inside it: such a frame is reported as Text at once.
struct HeadOrPersonInText {
  bool found = false;
  // When found: box and object score of the largest such text box.
  Entity text_entity;
};

// The search shared by every tagger generation that looks for it.
HeadOrPersonInText find_head_or_person_in_text(const std::vector<Entity>& rois, const FrameImage& image);

// The Text result made from a found text box.
Entity make_text_entity(const HeadOrPersonInText& h);
