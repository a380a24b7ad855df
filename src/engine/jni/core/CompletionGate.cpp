#include "CompletionGate.h"

#include <exception>

#include "utils/kav_log.h"

namespace iudl {

namespace {

// The gate whose callback this thread is running, if any (a callback never enters another one of
// the same detector: an initialize from inside it is refused).
thread_local const CompletionGate* calling_gate = nullptr;

}  // namespace

void CompletionGate::call(const std::shared_ptr<CompletionGate>& gate_ptr, void (*callback)(bool, int), bool ok,
                          Mode mode) {
  if (callback == nullptr || !gate_ptr) return;
  // The caller's pointer may be a member of the detector that the callback destroys.
  const std::shared_ptr<CompletionGate> gate = gate_ptr;
  {
    std::lock_guard<std::mutex> lock(gate->mutex_);
    if (gate->closed_) {
      KAV_LOG("QK Debug: Completion not reported: the detector is being destroyed");
      return;
    }
    ++gate->running_;
  }
  const CompletionGate* const outer = calling_gate;
  calling_gate = gate.get();
  try {
    callback(ok, mode);
  } catch (const std::exception& e) {
    KAV_LOG("QK Debug: Exception - %s", e.what());
  } catch (...) {
    KAV_LOG("QK Debug: Exception - %s", "not a standard exception");
  }
  calling_gate = outer;
  {
    std::lock_guard<std::mutex> lock(gate->mutex_);
    --gate->running_;
  }
  gate->returned_.notify_all();
}

bool CompletionGate::is_calling_here() const { return calling_gate == this; }

void CompletionGate::close() {
  const int own = is_calling_here() ? 1 : 0;
  std::unique_lock<std::mutex> lock(mutex_);
  closed_ = true;
  returned_.wait(lock, [&] { return running_ <= own; });
}

}  // namespace iudl
