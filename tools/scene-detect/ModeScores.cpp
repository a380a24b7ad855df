/*
 * Asks the library's own mode description, so no list is kept here.
 */
#include "ModeScores.h"

#include "iudl/ModeDescription.h"

namespace scene_detect {

bool ModeScores::reported(iudl::Mode mode) { return iudl::ModeDescription::of(mode).scores_reported; }

}  // namespace scene_detect
