#pragma once

#include <vector>

#include "types/Entity.h"

// A step that keeps some of a list of entities. The list is taken by value and a new one is
// returned, so the caller's list never changes.
class IBaseFilterer {
 public:
  virtual std::vector<Entity> filter(std::vector<Entity> entities) = 0;
  virtual ~IBaseFilterer() = default;
};
