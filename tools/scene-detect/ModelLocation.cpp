#include "ModelLocation.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "EnumNames.h"
#include "ModuleCheck.h"

namespace fs = std::filesystem;

namespace scene_detect {

std::string ModelLocation::default_dir(const std::string& exe_path) {
  std::error_code ec;
  fs::path exe = fs::canonical(exe_path, ec);
  if (ec) exe = fs::absolute(exe_path, ec);
  // The build copies the demo models to the same place below its root as an installation has them.
  return (exe.parent_path().parent_path() / SCENE_DETECT_DEMO_MODELS).string();
}

bool ModelLocation::resolve(const Options& o, const std::string& exe_path) {
  // The library appends module names to the model path as it stands: hand it an absolute
  // directory path that ends in "/".
  const std::string given = o.models.empty() ? default_dir(exe_path) : o.models;
  std::error_code ec;
  const fs::path models = fs::canonical(given, ec);
  if (ec || !fs::is_directory(models, ec)) {
    std::fprintf(stderr, "scene-detect: model directory '%s' does not exist or is not a directory\n", given.c_str());
    return false;
  }
  shown_ = models.string();
  library_dir_ = shown_;
  if (library_dir_.back() != '/') library_dir_ += '/';
  warn(o.mode);
  return true;
}

void ModelLocation::warn(iudl::Mode mode) const {
  std::error_code ec;
  for (const std::string& module : ModuleCheck::modules(mode)) {
    if (!fs::exists(fs::path(library_dir_) / module, ec)) {
      std::fprintf(stderr, "scene-detect: warning: no module '%s' in '%s' (mode %s needs it)\n", module.c_str(),
                   library_dir_.c_str(), mode_name(mode));
    }
  }
}

ModelsInUse ModelLocation::in_use(iudl::Mode mode) const {
  ModelsInUse in_use;
  in_use.dir = shown_;
  for (const std::string& module : ModuleCheck::modules(mode)) {
    ModelsInUse::Module m;
    m.name = module;
    m.has_tag = ModuleCheck::tag(library_dir_, module, m.tag);
    in_use.modules.push_back(m);
  }
  return in_use;
}

}  // namespace scene_detect
