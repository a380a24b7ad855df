#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace iudl {

// A lock taken in the order it was asked for. Frames fed in a tight loop from one thread would
// otherwise take a plain mutex again and again before a waiting initialize, or a frame run from
// the completion callback, ever got it.
class TurnLock {
 public:
  TurnLock() = default;
  TurnLock(const TurnLock&) = delete;
  TurnLock& operator=(const TurnLock&) = delete;

  void lock();
  void unlock();

 private:
  std::mutex mutex_;
  std::condition_variable turn_;
  std::uint64_t next_ticket_ = 0;
  std::uint64_t serving_ = 0;
};

}  // namespace iudl
