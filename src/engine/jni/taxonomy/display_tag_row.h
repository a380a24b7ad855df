#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What the taxonomy store answers, by name, about one display tag: the answers a frame needs for
// every display tag, gathered once so that mapping and filtering look nothing up by name.
struct DisplayTagRow {
  float threshold = 1.0f;
  int32_t priority = 0;
  bool foreground = false;
  std::string cluster;
  // The tag's baseline ids: base_count entries from first_base on in the store's flat id list.
  // Without a list (which a document read once never leaves) the id lookup logs its miss.
  bool has_base_list = false;
  std::size_t first_base = 0;
  std::size_t base_count = 0;
};
