#pragma once

#include <string>
#include <vector>

#include "Evaluation.h"
#include "InputCollector.h"
#include "Options.h"

namespace scene_detect {

// The inputs of a run: the command line's, or under --eval the labelled pictures with the tags
// each may be given.
class RunInputs {
 public:
  RunInputs(const Options& options, const std::vector<Evaluation::Picture>& labelled);

  // Prints each argument that named nothing usable (also as a JSON error line under --json);
  // returns how many there were.
  int report_errors(bool json) const;

  const std::vector<InputItem>& items() const { return list_.items; }
  // Under --eval the acceptable tags of item i; nullptr otherwise.
  const std::vector<std::string>* tags(std::size_t i) const { return item_tags_.empty() ? nullptr : item_tags_[i]; }
  // More than one frame: several inputs, or a video.
  bool long_run() const;

 private:
  InputList list_;
  // From the labels line that named each item.
  std::vector<const std::vector<std::string>*> item_tags_;
};

}  // namespace scene_detect
