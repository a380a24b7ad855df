/*
 * Runs the shared selection with the unreadable-text fallback off, so boxes labelled text_invalid
 * are discarded.
 */
#include "tagger/filterer/roi/PersonTypeConstrainedROIFilterer.h"

#include <utility>

#include "tagger/filterer/roi/PersonTypeConstrainedSelection.h"

std::vector<Entity> PersonTypeConstrainedROIFilterer::filter(std::vector<Entity> rois) {
  return PersonTypeConstrainedSelection::select(*this, std::move(rois), false);
}
