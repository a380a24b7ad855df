#include "model_info/config.h"

#include <iterator>
#include <utility>

#include "model_info/ModeProfile.h"
#include "model_info/VersionProfile.h"
#include "model_info/sys_utils.h"

Config::Config() = default;

// The members are copied by hand, with mode and version taken through load(). A new member must be
// added here and in operator=, or copies silently lack it.
Config::Config(const Config& other)
    : mode(other.mode.load()),
      version(other.version.load()),
      model_file_path(other.model_file_path),
      modules(other.modules),
      model_infos(other.model_infos),
      model_infos_path(other.model_infos_path) {}

Config& Config::operator=(const Config& other) {
  if (this != &other) {
    mode = other.mode.load();
    version = other.version.load();
    model_file_path = other.model_file_path;
    modules = other.modules;
    model_infos = other.model_infos;
    model_infos_path = other.model_infos_path;
  }
  return *this;
}

void Config::setMode(iudl::Mode m) { mode = m; }

iudl::Mode Config::getMode() const { return mode; }

void Config::setVersion(iudl::Version v) { version = v; }

iudl::Version Config::getVersion() const { return version; }

void Config::setModelFilePath(const char* path) {
  // A null path from the application reads as an empty one rather than faulting.
  model_file_path = path != nullptr ? std::string(path) : std::string();
}

void Config::setModelFilePath(std::string path) { model_file_path = std::move(path); }

std::string Config::getModelFilePath() const { return model_file_path; }

std::string Config::getModeAsString() const {
  // In the order of iudl::Mode's values.
  static const char* const kNames[] = {"OVX", "CH", "OVX_VIDEO", "OVX_FRAME"};
  const int m = static_cast<int>(mode.load());
  // A value outside the table gives an empty string instead of an index past its end.
  return m >= 0 && m < static_cast<int>(std::size(kNames)) ? kNames[m] : "";
}

void Config::addModule(Tagger_Module module) { modules.push_back(std::move(module)); }

void Config::clearModules() {
  modules.clear();
  // The next initialization reads the files afresh: models may have been installed in between.
  model_infos.clear();
}

ModelInfo Config::getModelInfo(const std::string& module_name) {
  // Stored reads belong to one path; after the path changes, the next lookup drops them all.
  if (model_infos_path != model_file_path) {
    model_infos.clear();
    model_infos_path = model_file_path;
  }
  auto found = model_infos.find(module_name);
  if (found == model_infos.end()) {
    // Whatever the read gave is stored, a failed one included, and it stays until the path changes
    // or clearModules() runs.
    found = model_infos.emplace(module_name, sys_utils::read_model_info(module_name, model_file_path)).first;
  }
  return found->second;
}

std::vector<Tagger_Module> Config::getModules() const { return modules; }

void Config::setVersionFromModule(std::string module_name) {
  const std::string v = sys_utils::get_model_version(getModelInfo(module_name));
  // The mode matters as well as the text: "v5" selects V5_VIDEO in mode OVX_VIDEO and V5 in the
  // others.
  const VersionProfile* profile = VersionProfile::for_model(v, mode);
  // Any other string: an unknown model keeps whatever tagger version was already chosen.
  if (profile != nullptr) version = profile->version;
}

void list_mode_modules(const std::shared_ptr<Config>& config) {
  config->clearModules();
  const iudl::ModeDescription& modules = ModeProfile::of(config->getMode()).modules;
  for (int i = 0; i < modules.configured_count; ++i) config->addModule(Tagger_Module(modules.configured[i], config));
  // After the modules: the version comes from the same read of the first one's info file.
  if (modules.configured_count > 0) config->setVersionFromModule(modules.configured[0]);
}
