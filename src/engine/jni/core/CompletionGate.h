#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "iudl/SceneTypes.h"

namespace iudl {

// The one way the application's completion callback is entered. The callback may run a frame on
// a library thread, or destroy the detector, so the detector's end must wait for every callback
// still running on another thread, and no callback may begin once that end has begun. Whatever
// the callback throws stays here: it must not end the library's thread, nor change what the
// initialize that reported returns.
class CompletionGate {
 public:
  CompletionGate() = default;
  CompletionGate(const CompletionGate&) = delete;
  CompletionGate& operator=(const CompletionGate&) = delete;

  // Calls callback(ok, mode) with no lock of the detector held, unless the gate is closed or the
  // callback is null. The gate is held through the given pointer, so a callback that destroys the
  // detector (and with it the detector's own pointer) leaves this call something to return to.
  static void call(const std::shared_ptr<CompletionGate>& gate, void (*callback)(bool, int), bool ok, Mode mode);

  // Whether the calling thread is inside a callback entered through this gate.
  bool is_calling_here() const;

  // From now on no callback is entered; returns once every callback running on another thread
  // has returned (one running on this thread, which is the one closing, is not waited for).
  void close();

 private:
  std::mutex mutex_;
  std::condition_variable returned_;
  int running_ = 0;
  bool closed_ = false;
};

}  // namespace iudl
