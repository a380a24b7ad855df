#pragma once

namespace scene_detect {

// The tool's exit statuses, as its help text lists them.
enum ExitStatus { kExitOk = 0, kExitInputFailed = 1, kExitUsage = 2, kExitInitFailed = 3 };

}  // namespace scene_detect
