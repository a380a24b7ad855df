#pragma once

#include <string>
#include <vector>

#include "iudl/SceneTypes.h"

namespace scene_detect {

// What the tool can see of a model directory from outside the library: which modules a mode
// opens, and for a module that did not open, the reason visible on the file system.
class ModuleCheck {
 public:
  // The modules the library opens in a mode, from its public description of the modes.
  static std::vector<std::string> modules(iudl::Mode mode);

  // Why the module under model_dir (which ends in "/") cannot have opened: no directory, an
  // info file that is no JSON object, a missing model file; or, when its model file is there,
  // that the runtime refused that file.
  static std::string problem(const std::string& model_dir, const std::string& module);

  // The "tag" of the module's info file under model_dir, which names the network that answers
  // (the demo models say so there); false when there is no info file, it is no JSON object or it
  // has no string "tag".
  static bool tag(const std::string& model_dir, const std::string& module, std::string& out);
};

}  // namespace scene_detect
