/*
 * Routes liblog's lines through one callback that feeds the listener first and then drops the line
 * or prints it, inside the writer if there is one.
 */
#include "LibraryLog.h"

#include <android/log.h>

#include <atomic>

namespace scene_detect {
namespace {

std::atomic<bool> g_show{false};
LibraryLog::Listener g_listener;
LibraryLog::Writer g_writer;

void tool_logger(const struct __android_logger_data* data, const char* message) {
  if (g_listener) g_listener(message != nullptr ? message : "");
  if (!g_show.load(std::memory_order_relaxed)) return;
  if (g_writer) {
    g_writer([data, message] { __android_log_stderr_logger(data, message); });
  } else {
    __android_log_stderr_logger(data, message);
  }
}

}  // namespace

void LibraryLog::install(bool show, Listener listener, Writer writer) {
  g_listener = std::move(listener);
  g_writer = std::move(writer);
  g_show.store(show, std::memory_order_relaxed);
  // Registered last, so the first line to arrive finds listener, writer and flag already set.
  __android_log_set_logger(tool_logger);
}

}  // namespace scene_detect
