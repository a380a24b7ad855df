/*
 * Runs the shared selection with the unreadable-text fallback on, which also turns on its debug
 * output.
 */
#include "tagger/filterer/roi/PersonTypeConstrainedROIFiltererWithTextInvalid.h"

#include <utility>

#include "tagger/filterer/roi/PersonTypeConstrainedSelection.h"

std::vector<Entity> PersonTypeConstrainedROIFiltererWithTextInvalid::filter(std::vector<Entity> rois) {
  return PersonTypeConstrainedSelection::select(*this, std::move(rois), true);
}
