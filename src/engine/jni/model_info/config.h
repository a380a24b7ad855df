#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "iudl/SceneTypes.h"
#include "model_info/ModelInfo.h"
#include "model_info/Tagger_Module.h"
#include "model_info/VersionProfile.h"

// The detector's configuration, rebuilt at every initialize and shared with the tagger factory.
class Config {
 public:
  Config();
  Config(const Config& other);
  Config& operator=(const Config& other);

  void setMode(iudl::Mode mode);
  iudl::Mode getMode() const;
  void setVersion(iudl::Version version);
  iudl::Version getVersion() const;
  void setModelFilePath(const char* path);
  void setModelFilePath(std::string path);
  std::string getModelFilePath() const;
  std::string getModeAsString() const;

  void addModule(Tagger_Module module);
  void clearModules();
  std::vector<Tagger_Module> getModules() const;

  // Derives the tagger version from the installed model's version string; the mode must already
  // be set because "v5" means a different tagger in video mode.
  void setVersionFromModule(std::string module_name);

  // The module's info file under the model file path. It is read at the first request after
  // clearModules (or after the path changed), so the module and the version derived from the same
  // model come from one read of its file.
  ModelInfo getModelInfo(const std::string& module_name);

 private:
  // Read by every frame while the control thread may be re-initializing.
  std::atomic<iudl::Mode> mode{iudl::OVX};
  std::atomic<iudl::Version> version{VersionProfile::initial_version()};
  std::string model_file_path = "/system/qelm/image_understanding/db/";
  std::vector<Tagger_Module> modules;
  std::map<std::string, ModelInfo> model_infos;  // by module name, read under model_infos_path
  std::string model_infos_path;
};

// Lists the modules of the configuration's mode and takes the version from the installed model of
// the first of them.
void list_mode_modules(const std::shared_ptr<Config>& config);
