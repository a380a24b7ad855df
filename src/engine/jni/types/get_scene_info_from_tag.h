#pragma once

#include <string>

#include "iudl/SceneTypes.h"

// Display tag name to scene category; exact, case-sensitive, SCENE_NONE when unknown.
iudl::SceneCategory get_scene_info_from_tag(const std::string& tag);
