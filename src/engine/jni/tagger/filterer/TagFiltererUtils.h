#pragma once

#include <memory>
#include <vector>

#include "taxonomy/data_handler.h"
#include "types/Entity.h"

// List operations shared by the image and ROI tag filterers. Each keeps the order of the entities
// it keeps, because that order (the mapper's reporting order) decides which tag of a cluster wins.
class TagFiltererUtils {
 public:
  // Keeps the entities whose score reaches the store's threshold of their display tag.
  static std::vector<Entity> apply_thresholding(std::vector<Entity> entities,
                                                std::shared_ptr<DataHandler> data_handler);
  // Keeps the entities whose score reaches their own threshold field.
  static std::vector<Entity> apply_thresholding_from_entity(std::vector<Entity> entities);
  // Renames every entity to its cluster, then keeps only the first entity of each cluster.
  static std::vector<Entity> assign_cluster_tags(std::vector<Entity> entities,
                                                 std::shared_ptr<DataHandler> data_handler);
};
