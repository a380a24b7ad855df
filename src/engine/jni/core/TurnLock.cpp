/*
 * Grants the lock in ticket order; unlock wakes all waiters because only one of them holds the
 * next ticket.
 */
#include "TurnLock.h"

namespace iudl {

void TurnLock::lock() {
  std::unique_lock<std::mutex> lock(mutex_);
  const std::uint64_t ticket = next_ticket_++;
  turn_.wait(lock, [&] { return serving_ == ticket; });
}

void TurnLock::unlock() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++serving_;
  }
  turn_.notify_all();
}

}  // namespace iudl
