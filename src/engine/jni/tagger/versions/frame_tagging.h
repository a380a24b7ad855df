#pragma once

#include <opencv2/core.hpp>

#include "image/frame_image.h"

#include <vector>

#include "types/Entity.h"

class BaseTagger;

// What every frame tagger answers: one Person tag for the first person box covering more than
// person_area_ratio of the frame, otherwise the plain scene tags of the whole frame.
std::vector<Entity> frame_person_or_scene_tags(BaseTagger& tagger, FrameImage image, float person_area_ratio);
