#include "LibraryLog.h"

#include <android/log.h>

#include <atomic>

namespace scene_detect {
namespace {

std::atomic<bool> g_show{false};

void tool_logger(const struct __android_logger_data* data, const char* message) {
  if (g_show.load(std::memory_order_relaxed)) __android_log_stderr_logger(data, message);
}

}  // namespace

void install_library_logger(bool show) {
  g_show.store(show, std::memory_order_relaxed);
  __android_log_set_logger(tool_logger);
}

}  // namespace scene_detect
