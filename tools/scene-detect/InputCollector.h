#pragma once

#include <string>
#include <vector>

namespace scene_detect {

enum class InputKind { Image, Video, Raw };

struct InputItem {
  std::string path;      // as opened
  std::string relative;  // name used for annotated copies: the path below the directory given,
                         // or the file name for a file given directly
  InputKind kind = InputKind::Image;
  bool from_directory = false;
};

struct InputError {
  std::string path;
  std::string message;
};

struct InputList {
  std::vector<InputItem> items;
  std::vector<InputError> errors;  // one per argument that names nothing usable
};

// Expands the command line's inputs: files are taken as given, directories are searched
// recursively (sorted, hidden entries skipped) for pictures and videos by their extension, or for
// every regular file when raw dumps are read.
InputList collect_inputs(const std::vector<std::string>& paths, bool raw);

bool is_video_name(const std::string& path);
bool is_picture_name(const std::string& path);

}  // namespace scene_detect
