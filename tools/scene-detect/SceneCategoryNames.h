#pragma once

namespace scene_detect {

// The enumerator name of a scene category ("SCENE_SKY_BLUE"), or "SCENE_UNKNOWN" for a number
// the public header does not define.
const char* scene_category_name(int category);

}  // namespace scene_detect
