/*
 * Gates writes to standard output behind one process-wide atomic switch, off at start.
 */
#include "utils/debug_stdout.h"

#include <atomic>
#include <cstdio>

namespace kav_debug {
namespace {
std::atomic<bool> g_enabled{false};
}

void set_stdout_enabled(bool enabled) { g_enabled.store(enabled); }
bool stdout_enabled() { return g_enabled.load(); }

void write_stdout(const std::string& text) {
  if (!g_enabled.load()) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Flushed at once so the text does not linger in the stdio buffer.
  std::fflush(stdout);
}

}  // namespace kav_debug
