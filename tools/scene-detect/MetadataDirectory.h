#pragma once

#include <string>

namespace scene_detect {

// The directory of --meta-dir, checked before any frame is processed: a broken metadata file is a
// mistake in what the tool was given, like a bad option, and is reported before the run instead of
// in the middle of it.
class MetadataDirectory {
 public:
  // Reads every .json file below dir as face metadata; false with the first file's message.
  static bool check(const std::string& dir, std::string& error);
};

}  // namespace scene_detect
