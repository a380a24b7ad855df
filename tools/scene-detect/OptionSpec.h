#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Options.h"

namespace scene_detect {

// One command-line option: what it is called, how its value is read into Options, what the
// messages say of a missing or refused value, and its entry in the help text. The parser and the
// help text both read it, so that neither can name an option the other lacks.
struct OptionSpec {
  std::vector<std::string> names;  // "-h", "--help": all spellings, shown in this order
  std::string placeholder;         // "DIR"; empty for a flag, which takes no value
  // "--models needs <needs>" for a missing value, "--top must be <must_be>, not 'x'" for one that
  // apply refuses.
  std::string needs;
  std::string must_be;
  bool empty_is_missing = false;  // "--models=" is as good as no value at all
  // The help text's lines as they break there, without the indentation of the column.
  std::string help;
  std::string section;  // set on the first option of a section of the help text
  // Stores the value (nothing, for a flag); false when the value is refused.
  std::function<bool(const std::string& value, Options& options)> apply;
};

}  // namespace scene_detect
