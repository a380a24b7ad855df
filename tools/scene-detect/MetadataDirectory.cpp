/*
 * Loads every metadata file below a directory once, only to learn whether it can be read.
 */
#include "MetadataDirectory.h"

#include <filesystem>
#include <system_error>

#include "FaceMetadata.h"

namespace fs = std::filesystem;

namespace scene_detect {

bool MetadataDirectory::check(const std::string& dir, std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    error = "--meta-dir '" + dir + "' is not a directory";
    return false;
  }
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    // A separate error code: an entry whose type cannot be read is skipped, whereas an error in ec
    // ends the walk and fails the check.
    if (it->path().extension() != ".json" || !it->is_regular_file(type_ec)) continue;
    FaceMetadata unused;
    if (!FaceMetadata::load(it->path().string(), unused, error)) return false;
  }
  if (ec) {
    error = "--meta-dir '" + dir + "': " + ec.message();
    return false;
  }
  return true;
}

}  // namespace scene_detect
