#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "types/Entity.h"

class DataHandler;
struct DisplayTagRow;

// Turns a probability vector (one value per baseline class) into one scored entity per display
// tag of the taxonomy.
//
// The mapping operations shared by every mapper are declared here; their bodies live with the
// mappers themselves (tagger/tag_mapper/), which are the only code that calls them.
class ITagMapper {
 public:
  explicit ITagMapper(std::shared_ptr<DataHandler> data_handler_) : data_handler(std::move(data_handler_)) {}

  virtual std::vector<Entity> map(std::vector<float> probs) = 0;

  std::vector<float> suppress_baselines(std::vector<float> probs);
  std::vector<Entity> get_display_entities(const std::vector<float>& probs);
  void get_top_n(std::vector<int>& indices, std::vector<float>& top_values, std::vector<float>& values, int n);
  std::vector<Entity> sort_display_entities(std::vector<Entity> entities);
  // sort_display_entities(get_display_entities(probs)), the second order's keys taken from the rows
  // the first one read instead of being looked up again by name.
  std::vector<Entity> get_sorted_display_entities(const std::vector<float>& probs);

  std::shared_ptr<DataHandler> data_handler;

 protected:
  // The display entities in the order of get_display_entities, and beside each the store's row of
  // its display tag.
  std::vector<Entity> display_entities(const std::vector<float>& probs, std::vector<const DisplayTagRow*>& rows);

  // Not virtual: a mapper is destroyed through the shared pointer that created it, which knows its
  // real type. Protected so that deleting one through this base does not compile.
  ~ITagMapper() = default;
};
