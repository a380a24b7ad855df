/*
 * Numbers frames across the process and remembers the current one per thread.
 */
#include "net/NetworkFrame.h"

#include <atomic>

namespace {

std::atomic<std::uint64_t> g_last_frame{0};
thread_local std::uint64_t t_current_frame = 0;

}  // namespace

// Counting starts at 1, leaving 0 for no frame. Saving the outer number lets frames nest.
NetworkFrame::NetworkFrame() : outer_(t_current_frame) { t_current_frame = ++g_last_frame; }

NetworkFrame::~NetworkFrame() { t_current_frame = outer_; }

std::uint64_t NetworkFrame::current() { return t_current_frame; }
