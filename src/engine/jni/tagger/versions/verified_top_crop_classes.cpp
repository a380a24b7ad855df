#include "tagger/versions/verified_top_crop_classes.h"

#include "taxonomy/data_handler.h"

std::vector<int> verified_top_crop_classes(const DataHandler& store) {
  std::vector<int> classes;
  classes.push_back(store.getBaseId("partial_sky"));
  for (const char* display : {"Skyscraper", "City"}) {
    // One display name can add several ids; repeats are kept.
    for (int id : store.getBaseIdsFromDisplay(std::string(display))) classes.push_back(id);
  }
  return classes;
}
