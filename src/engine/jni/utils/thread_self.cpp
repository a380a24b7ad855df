/*
 * Detaches a joinable std::thread only when called from that very thread.
 */
#include "utils/thread_self.h"

bool detach_if_current(std::thread& thread) {
  if (!thread.joinable() || thread.get_id() != std::this_thread::get_id()) return false;
  thread.detach();
  return true;
}
