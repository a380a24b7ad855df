#pragma once

#include <map>
#include <string>
#include <vector>

#include "model_info/ModelInfo.h"

// Model discovery: every model module lives in a directory of its own under one of a few roots on
// the device, with a small JSON info file beside the model naming its version and runtime settings.

// The first root (given base path first, then the device's fixed roots) under which a directory or
// file named module_name exists, or "" when there is none.
std::string get_final_models_base_path(std::string module_name, std::string base_path);

// True when path names a model file to open directly: an existing regular file (or a link to one).
// Anything else is a model directory. A dot in the path decides nothing: application directories
// on a device carry their package name, dots included.
bool names_model_file(const std::string& path);

// Version string of the installed model ("v4" when it cannot be read).
std::string get_model_version(std::string module_name, std::string base_path);

// The info file's "version_id", "model_type", "precision", "model_path" and "latency", each at its
// default when it cannot be read.
std::map<std::string, std::string> get_model_properties(std::string module_name, std::string base_path);

// Developer override hooks; nothing is ever overridden in this build (0 and "" mean "not set").
int get_custom_adb_int_val(std::string name);
std::string get_custom_adb_str_val(std::string name);

namespace sys_utils {

// Larger info files are not read: an info file is a few lines of JSON.
constexpr long kMaxInfoFileBytes = 1L << 20;

// The fixed device roots, in search order, each ending with "/".
const std::vector<std::string>& default_model_roots();

// Finds the module's info file and reads it, without logging anything; nothing is thrown.
ModelInfo read_model_info(const std::string& module_name, const std::string& base_path,
                          const std::vector<std::string>& roots);
ModelInfo read_model_info(const std::string& module_name, const std::string& base_path);

// The runtime properties of one read, each at its default when it cannot be read.
struct ModelProperties {
  std::string version_id;
  std::string model_type;
  std::string precision;
  std::string model_path;
  std::string latency;
};

// The two views of one read, each logging what the lookup behind it found (the root search, the
// opening, each key) as if it had read the file itself.
std::string get_model_version(const ModelInfo& info);
ModelProperties model_properties(const ModelInfo& info);
// The properties by key name: "version_id", "model_type", "precision", "model_path", "latency".
std::map<std::string, std::string> get_model_properties(const ModelInfo& info);

// The search behind the functions above over an explicit list of fallback roots (tried after
// base_path). Tests use these to stay away from the device locations.
std::string get_final_models_base_path(const std::string& module_name, const std::string& base_path,
                                       const std::vector<std::string>& roots);
std::string get_model_version(const std::string& module_name, const std::string& base_path,
                              const std::vector<std::string>& roots);
std::map<std::string, std::string> get_model_properties(const std::string& module_name, const std::string& base_path,
                                                        const std::vector<std::string>& roots);

}  // namespace sys_utils
