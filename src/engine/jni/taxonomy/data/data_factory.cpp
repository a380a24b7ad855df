#include "taxonomy/data/data_factory.h"

#include <cstring>

#include "model_info/ModeProfile.h"
#include "model_info/VersionProfile.h"
#include "utils/kav_log.h"

namespace {

struct Document {
  const char* name;
  nlohmann::json (*get)();
};

const Document kDocuments[] = {
    {"v2", get_json_str_v2},
    {"v3", get_json_str_v3},
    {"v4", get_json_str_v4},
    {"v5", get_json_str_v5},
    {"v5_video", get_json_str_v5_video},
    {"v6", get_json_str_v6},
    {"v7", get_json_str_v7},
    {"v8", get_json_str_v8},
};

}  // namespace

nlohmann::json DataFactory::get_data(iudl::Version version) {
  const char* name = VersionProfile::of(version).document;
  for (const Document& d : kDocuments) {
    if (name != nullptr && std::strcmp(d.name, name) == 0) return d.get();
  }
  KAV_LOG("No data found for version: %d", static_cast<int>(version));
  // A number, not null: a store built from it fails with the JSON library's type error.
  return nlohmann::json(0);
}

nlohmann::json DataFactory::get_data(iudl::Version version, iudl::Mode mode) {
  if (ModeProfile::of(mode).verifier) return get_json_str_verifier();
  return get_data(version);
}
