#pragma once

#include <string>
#include <vector>

#include "DetectorSession.h"

namespace scene_detect {

// A run over labelled pictures: which display tags are acceptable for each, and how many times the
// detector's top record was one of them.
class Evaluation {
 public:
  struct Picture {
    std::string path;  // resolved against the labels file's directory unless absolute
    std::vector<std::string> tags;
  };

  // Reads "picture<TAB>tag,tag,..." lines; empty lines and lines starting with '#' are skipped.
  // false with the file and line in error for anything else, an empty list, or a picture listed
  // twice.
  static bool load(const std::string& labels_path, std::vector<Picture>& out, std::string& error);

  // Counts one frame: a hit when the first record's display text is one of tags. Returns the
  // line that reports a miss (with its line feed), "" for a hit.
  std::string score(const std::string& name, const std::vector<std::string>& tags, const std::vector<Record>& records);

  // "accuracy: hits/total (percent)" and a line feed.
  std::string summary() const;

 private:
  long hits_ = 0;
  long total_ = 0;
};

}  // namespace scene_detect
