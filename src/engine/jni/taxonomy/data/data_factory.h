#pragma once

#include <nlohmann/json.hpp>

#include "iudl/SceneTypes.h"

// Hands out the parsed taxonomy document of a tagger generation. The documents are compiled into
// the library; every call parses a fresh copy that belongs to the caller.
class DataFactory {
 public:
  DataFactory() = default;

  // The document of the version; for a version without one, the JSON number 0 after a log line.
  static nlohmann::json get_data(iudl::Version version);
  // The verifier document in mode 1 (CH), whatever the version; otherwise get_data(version).
  static nlohmann::json get_data(iudl::Version version, iudl::Mode mode);
};

// Each returns its embedded document, parsed anew on every call.
nlohmann::json get_json_str_v2();
nlohmann::json get_json_str_v3();
nlohmann::json get_json_str_v4();
nlohmann::json get_json_str_v5();
nlohmann::json get_json_str_v5_video();
nlohmann::json get_json_str_v6();
nlohmann::json get_json_str_v7();
nlohmann::json get_json_str_v8();
nlohmann::json get_json_str_verifier();
