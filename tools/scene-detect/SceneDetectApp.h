#pragma once

#include <string>
#include <vector>

#include "ExitStatus.h"

namespace scene_detect {

// The whole program: parses args (without the program name), runs the detector over the inputs,
// prints to standard output and standard error, and returns the exit status. exe_path locates
// the demo models installed beside the tool.
int run_scene_detect(const std::string& exe_path, const std::vector<std::string>& args);

}  // namespace scene_detect
