/*
 * Scans for the first entity whose display_string equals the wanted tag and returns it alone, or
 * an empty list if there is none; later duplicates are ignored.
 */
#include "tagger/filterer/image_tag/BinaryTagFilterer.h"

#include <utility>

BinaryTagFilterer::BinaryTagFilterer(std::shared_ptr<DataHandler> data_handler_, std::string tag_)
    : IImageTagFilterer(std::move(data_handler_)), tag(std::move(tag_)) {}

std::vector<Entity> BinaryTagFilterer::filter(std::vector<Entity> entities) {
  std::vector<Entity> result;
  for (Entity& e : entities) {
    if (e.display_string == tag) {
      result.push_back(std::move(e));
      break;
    }
  }
  return result;
}
