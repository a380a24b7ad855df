#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "types/Entity.h"

namespace sd_test {

// Every field of an entity as text, floats by their bits, so that whole results compare in one
// expectation, NaN equals NaN and -0 differs from 0.
inline std::string entity_text(const Entity& e) {
  auto bits = [](float f) {
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return std::to_string(u);
  };
  return e.display_string + " score " + bits(e.score) + " threshold " + bits(e.threshold) + " top " +
         e.top_baseline_tag + " " + bits(e.top_baseline_score) + " object " + e.object_label + " " +
         bits(e.object_score) + " box " + std::to_string(e.box.left) + "," + std::to_string(e.box.top) + "," +
         std::to_string(e.box.right) + "," + std::to_string(e.box.bottom) + " category " +
         std::to_string(static_cast<int>(e.scene_category));
}

inline std::vector<std::string> entity_texts(const std::vector<Entity>& entities) {
  std::vector<std::string> out;
  for (const Entity& e : entities) out.push_back(entity_text(e));
  return out;
}

}  // namespace sd_test
