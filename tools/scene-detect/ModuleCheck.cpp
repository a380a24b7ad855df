/*
 * Explains from the file system why a module did not open, and reads the tag from its info file.
 * Both lookups go to <model_dir>/<module>/<module>_cnn.info through one reader that reports
 * failure as a discarded value instead of throwing.
 */
#include "ModuleCheck.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "iudl/ModeDescription.h"

namespace fs = std::filesystem;

namespace scene_detect {
namespace {

// The module's info file as JSON; discarded when it cannot be read or parsed.
nlohmann::json read_info(const fs::path& info) {
  std::ifstream in(info);
  if (!in) return nlohmann::json(nlohmann::json::value_t::discarded);
  // No callback and no exceptions: malformed text comes back discarded, just like a file that
  // cannot be opened.
  return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace

std::vector<std::string> ModuleCheck::modules(iudl::Mode mode) {
  const iudl::ModeDescription modes = iudl::ModeDescription::of(mode);
  return std::vector<std::string>(modes.opened, modes.opened + modes.opened_count);
}

std::string ModuleCheck::problem(const std::string& model_dir, const std::string& module) {
  std::error_code ec;
  const fs::path dir = fs::path(model_dir) / module;
  // The error_code overloads keep a failed lookup from throwing; it then counts as not there.
  if (!fs::is_directory(dir, ec)) return "no directory '" + dir.string() + "'";
  std::string model_path;
  const fs::path info = dir / (module + "_cnn.info");
  if (fs::exists(info, ec)) {
    const nlohmann::json j = read_info(info);
    if (j.is_discarded() || !j.is_object()) return "its info file '" + info.string() + "' is not a JSON object";
    if (j.contains("model_path") && j["model_path"].is_string()) model_path = j["model_path"].get<std::string>();
  }
  // A model_path in the info file decides alone, tested as written and not joined to dir; the
  // names below are tried only without one.
  if (!model_path.empty()) {
    if (!fs::is_regular_file(model_path, ec))
      return "the model file '" + model_path + "' its info file names does not exist";
    return "the runtime did not open the model file '" + model_path + "'";
  }
  // The first match is reported: with both .onnx and .json present, the message names the .onnx
  // file.
  for (const char* extension : {".onnx", ".prototxt", ".json"}) {
    const fs::path file = dir / (module + extension);
    if (fs::is_regular_file(file, ec)) return "the runtime did not open the model file '" + file.string() + "'";
  }
  return "no " + module + ".onnx, .prototxt or .json in '" + dir.string() + "'";
}

bool ModuleCheck::tag(const std::string& model_dir, const std::string& module, std::string& out) {
  const nlohmann::json j = read_info(fs::path(model_dir) / module / (module + "_cnn.info"));
  // The order matters: the const operator[] must not be given a key the object lacks.
  if (j.is_discarded() || !j.is_object() || !j.contains("tag") || !j["tag"].is_string()) return false;
  out = j["tag"].get<std::string>();
  return true;
}

}  // namespace scene_detect
