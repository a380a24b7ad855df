#include "ModeScores.h"

namespace scene_detect {

bool ModeScores::reported(iudl::Mode mode) { return mode == iudl::OVX_FRAME || mode == iudl::CH; }

}  // namespace scene_detect
