#pragma once

#include <string>
#include <vector>

#include "OptionSpec.h"

namespace scene_detect {

// Every option of the tool, in the order of the help text.
const std::vector<OptionSpec>& option_table();

// The option a command-line word names ("--mode", "-h"); nullptr for none.
const OptionSpec* find_option(const std::string& name);

// The options part of the help text: the sections with their titles, one entry per option, the
// help in a column of its own.
std::string option_help();

}  // namespace scene_detect
