#pragma once

#include <string>

// A handful of developer traces are meant for standard output rather than the log. A library must
// not write into its host's standard output unasked, so they all pass through here and are dropped
// unless a host turns them on (tests do, to check them).
namespace kav_debug {

void set_stdout_enabled(bool enabled);
bool stdout_enabled();

// Writes text as it stands (callers supply their own line feeds) when enabled.
void write_stdout(const std::string& text);

}  // namespace kav_debug
