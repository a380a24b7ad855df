#pragma once

#include <vector>

#include "types/Entity.h"

// Tags mapped from scores whose invalid-text entry was taken out, with what that entry said.
struct TextInvalidTags {
  std::vector<Entity> tags;
  int text_invalid_seen = 0;       // the invalid-text score of some classified image was > 0
  int text_invalid_confident = 0;  // ... and > 0.63
};
