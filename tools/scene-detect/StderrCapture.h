#pragma once

#include <functional>
#include <string>

namespace scene_detect {

// Collects what a piece of work writes to the process's standard error, descriptor 2 itself:
// the image and video libraries below OpenCV print their warnings there without naming the file
// they were reading, so the tool catches them and prints them under the file's name.
class StderrCapture {
 public:
  // Runs work with standard error going to a temporary file and returns what was written there.
  // Without a temporary file the work runs with standard error as it is, and "" is returned.
  static std::string run(const std::function<void()>& work);
};

}  // namespace scene_detect
