#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tagger/interfaces/IImageTagFilterer.h"

// Passes the one display tag it was made for, whatever its score; the verifier uses it to ask a
// yes/no question of a two-tag taxonomy.
class BinaryTagFilterer : public IImageTagFilterer {
 public:
  BinaryTagFilterer(std::shared_ptr<DataHandler> data_handler_, std::string tag_);

  std::vector<Entity> filter(std::vector<Entity> entities) override;

  std::string tag;
};
