/*
 * Picks the JSON data for a version, or the verifier's data when the mode asks for it.
 */
#include "tagger/data_handler/data/data_factory.h"

#include "utils/kav_log.h"

nlohmann::json DataFactory::get_data(iudl::Version version) {
  // Switching on the plain integer sends a value outside the listed versions to the logged
  // fallback.
  switch (static_cast<int>(version)) {
    case iudl::V2:
      return get_json_str_v2();
    case iudl::V3:
      return get_json_str_v3();
    case iudl::V4:
      return get_json_str_v4();
    case iudl::V5:
      return get_json_str_v5();
    case iudl::V5_VIDEO:
      return get_json_str_v5_video();
    case iudl::V6:
      return get_json_str_v6();
    case iudl::V7:
      return get_json_str_v7();
    case iudl::V8:
      return get_json_str_v8();
    default:
      break;
  }
  KAV_LOG("No data found for version: %d", static_cast<int>(version));
  // A number, not null: a store built from it fails with the JSON library's type error.
  return nlohmann::json(0);
}

nlohmann::json DataFactory::get_data(iudl::Version version, iudl::Mode mode) {
  // The mode is tested first, so CH ignores the version, even an unknown one.
  if (static_cast<int>(mode) == iudl::CH) return get_json_str_verifier();
  return get_data(version);
}
