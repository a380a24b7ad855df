#pragma once

#include "tagger/interfaces/ITaxonomyFilterer.h"

// Decides which of the display tags mapped for the whole frame the tagger reports.
class IImageTagFilterer : public ITaxonomyFilterer {
 public:
  using ITaxonomyFilterer::ITaxonomyFilterer;
};
