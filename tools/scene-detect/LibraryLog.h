#pragma once

namespace scene_detect {

// The engine logs through Android's liblog, whose host build writes every line to standard error
// by default. The tool installs its own logger: lines are dropped unless asked for, and then go
// to standard error in liblog's own format; standard output never sees them.
void install_library_logger(bool show);

}  // namespace scene_detect
