/*
 * Removes the excluded display tags by exact match, then passes the rest through the shared
 * thresholding and cluster steps.
 */
#include "tagger/filterer/image_tag/FGConstrainedImageTagFilterer.h"

#include <algorithm>
#include <utility>

#include "tagger/filterer/TagFiltererUtils.h"

FGConstrainedImageTagFilterer::FGConstrainedImageTagFilterer(std::shared_ptr<DataHandler> data_handler_,
                                                             bool apply_threshold_)
    : IImageTagFilterer(std::move(data_handler_)),
      excluded_tags{"Animal", "Bird", "Vehicle"},
      apply_threshold(apply_threshold_) {}

std::vector<Entity> FGConstrainedImageTagFilterer::filter(std::vector<Entity> entities) {
  std::vector<Entity> kept;
  kept.reserve(entities.size());
  for (Entity& e : entities) {
    if (std::find(excluded_tags.begin(), excluded_tags.end(), e.display_string) == excluded_tags.end()) {
      kept.push_back(std::move(e));
    }
  }
  // Thresholds belong to the original tags, so they are applied before clustering. This also keeps
  // a tag below its threshold from claiming the cluster ahead of a later tag that passes.
  if (apply_threshold) kept = TagFiltererUtils::apply_thresholding(std::move(kept), data_handler);
  return TagFiltererUtils::assign_cluster_tags(std::move(kept), data_handler);
}
