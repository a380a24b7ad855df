#include "model_info/sys_utils.h"

#include <sys/stat.h>

#include <exception>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "utils/kav_log.h"

namespace {

using json = nlohmann::json;

std::string info_file_path(const std::string& root, const std::string& module_name) {
  return root + module_name + "/" + module_name + "_cnn.info";
}

// Reads the whole info file. False when it cannot be opened or read; an empty file is readable
// (and later found corrupt).
bool read_info_file(const std::string& path, std::string& contents) {
  std::ifstream file;
  try {
    file.open(path, std::ios::in | std::ios::binary);
  } catch (const std::exception& e) {
    KAV_LOG("QK Debug: Exception in opening info file : %s", e.what());
    return false;
  } catch (...) {
    KAV_LOG("QK Debug: Unknown exception occured while opening info file");
    return false;
  }
  if (!file.is_open()) return false;
  contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  // A directory opens but cannot be read.
  return !file.bad();
}

// The info file as a JSON object with content, or a discarded value.
json parse_info(const std::string& contents) {
  json doc = json::parse(contents, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object() || doc.empty()) return json(json::value_t::discarded);
  return doc;
}

}  // namespace

namespace sys_utils {

const std::vector<std::string>& default_model_roots() {
  static const std::vector<std::string> roots = {
      "/system/qelm/image_understanding/db/",
      "/system/etc/qelm/image_understanding/db/",
      "/vendor/qelm/image_understanding/db/",
      "/vendor/etc/qelm/image_understanding/db/",
  };
  return roots;
}

std::string get_final_models_base_path(const std::string& module_name, const std::string& base_path,
                                       const std::vector<std::string>& roots) {
  std::vector<std::string> candidates;
  candidates.reserve(roots.size() + 1);
  candidates.push_back(base_path);
  candidates.insert(candidates.end(), roots.begin(), roots.end());
  for (const std::string& root : candidates) {
    struct stat st;
    if (::stat((root + module_name).c_str(), &st) == 0) {
      KAV_LOG("QK Debug: Base model parent path: %s for %s", root.c_str(), module_name.c_str());
      return root;
    }
  }
  KAV_LOG("QK Debug: Base model parent path not found for %s", module_name.c_str());
  return "";
}

std::string get_model_version(const std::string& module_name, const std::string& base_path,
                              const std::vector<std::string>& roots) {
  std::string version = "v4";
  const std::string root = get_final_models_base_path(module_name, base_path, roots);
  std::string contents;
  // With no root the path would be relative to the working directory: never open it.
  if (root.empty() || !read_info_file(info_file_path(root, module_name), contents)) {
    KAV_LOG("QK Debug: Loading model version from model info file failed, default version_id: %s",
            version.c_str());
    return version;
  }
  const json doc = parse_info(contents);
  if (doc.is_discarded()) {
    KAV_LOG("QK Debug: Info file is corrupt");
    return version;
  }

  try {
    version = doc.at("version_id").get<std::string>();
    KAV_LOG("QK Debug: version=%s", version.c_str());
  } catch (const std::exception& e) {
    KAV_LOG("QK Debug: unable to read version=%s", e.what());
  } catch (...) {
    KAV_LOG("QK Debug: unknown exception while reading version");
  }
  try {
    const std::string tag = doc.at("tag").get<std::string>();
    KAV_LOG("QK Debug: tag=%s", tag.c_str());
  } catch (const std::exception& e) {
    KAV_LOG("QK Debug: unable to read tag=%s", e.what());
  } catch (...) {
    KAV_LOG("QK Debug: unknown exception while reading tag");
  }
  try {
    const std::string latency = doc.at("latency").get<std::string>();
    KAV_LOG("QK Debug: latency=%s", latency.c_str());
  } catch (const std::exception& e) {
    KAV_LOG("QK Debug: unable to read latency=%s", e.what());
  } catch (...) {
    KAV_LOG("QK Debug: unknown exception while reading latency");
  }
  try {
    const std::string compiler = doc.at("complier").get<std::string>();
    KAV_LOG("QK Debug: Compiler=%s", compiler.c_str());
  } catch (const std::exception& e) {
    KAV_LOG("QK Debug: Compiler info not found : %s", e.what());
  } catch (...) {
    KAV_LOG("QK Debug: unknown exception while reading compiler version");
  }
  return version;
}

std::map<std::string, std::string> get_model_properties(const std::string& module_name,
                                                        const std::string& base_path,
                                                        const std::vector<std::string>& roots) {
  std::string version = "v6";
  std::string model_type = "cpu";
  std::string precision = "float16";
  std::string model_path;
  std::string latency = "0";
  std::string compiler = "compiler_info_not_present";

  const std::string root = get_final_models_base_path(module_name, base_path, roots);
  std::string contents;
  if (!root.empty() && read_info_file(info_file_path(root, module_name), contents)) {
    const json doc = parse_info(contents);
    if (doc.is_discarded()) {
      KAV_LOG("QK Debug: info file is corrupt");
    } else {
      try {
        version = doc.at("version_id").get<std::string>();
        KAV_LOG("QK Debug: version=%s", version.c_str());
      } catch (const std::exception& e) {
        KAV_LOG("QK Debug: unable to read version=%s", e.what());
      } catch (...) {
        KAV_LOG("QK Debug: unknown exception while reading version");
      }
      try {
        const std::string tag = doc.at("tag").get<std::string>();
        KAV_LOG("QK Debug: tag=%s", tag.c_str());
      } catch (const std::exception& e) {
        KAV_LOG("QK Debug: unable to read tag=%s", e.what());
      } catch (...) {
        KAV_LOG("QK Debug: unknown exception while reading tag");
      }
      try {
        // Both come from one read: without a compute unit the precision keeps its default too.
        model_type = doc.at("model_type").get<std::string>();
        precision = doc.at("precision").get<std::string>();
      } catch (const std::exception& e) {
        KAV_LOG("QK Debug: Exception in reading from info file : %s", e.what());
      } catch (...) {
        KAV_LOG("QK Debug: Unknown exception occured while reading info file");
      }
      try {
        model_path = doc.at("model_path").get<std::string>();
      } catch (const std::exception&) {
        KAV_LOG("QK Debug: \"model_path\" could not be found in the meta file");
      } catch (...) {
        KAV_LOG("QK Debug: Unknown exception occured while reading model_path in info file");
      }
      try {
        compiler = doc.at("complier").get<std::string>();
        KAV_LOG("QK Debug: Compiler=%s", compiler.c_str());
      } catch (const std::exception& e) {
        KAV_LOG("QK Debug: Compiler info not found : %s", e.what());
      } catch (...) {
        KAV_LOG("QK Debug: Unknown exception occured while reading compiler info in info file");
      }
      try {
        latency = doc.at("latency").get<std::string>();
        KAV_LOG("QK Debug: latency=%s", latency.c_str());
      } catch (const std::exception& e) {
        KAV_LOG("QK Debug: unable to read latency=%s", e.what());
      } catch (...) {
        KAV_LOG("QK Debug: unknown exception while reading latency");
      }
    }
  }
  return {{"version_id", version},
          {"model_type", model_type},
          {"precision", precision},
          {"model_path", model_path},
          {"latency", latency}};
}

}  // namespace sys_utils

std::string get_final_models_base_path(std::string module_name, std::string base_path) {
  return sys_utils::get_final_models_base_path(module_name, base_path,
                                               sys_utils::default_model_roots());
}

std::string get_model_version(std::string module_name, std::string base_path) {
  return sys_utils::get_model_version(module_name, base_path, sys_utils::default_model_roots());
}

std::map<std::string, std::string> get_model_properties(std::string module_name,
                                                        std::string base_path) {
  return sys_utils::get_model_properties(module_name, base_path, sys_utils::default_model_roots());
}

int get_custom_adb_int_val(std::string) { return 0; }

std::string get_custom_adb_str_val(std::string) { return ""; }
