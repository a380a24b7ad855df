#include "completion_call.h"

namespace iudl {

namespace {

// The detector whose completion callback this thread is running, if any.
thread_local const void* reporting_detector = nullptr;

}  // namespace

void call_completion(const void* detector, void (*callback)(bool, int), bool ok, Mode mode) {
  if (callback == nullptr) return;
  const void* const outer = reporting_detector;
  reporting_detector = detector;
  struct Restore {
    const void* outer;
    ~Restore() { reporting_detector = outer; }
  } restore{outer};
  callback(ok, mode);
}

bool is_reporting(const void* detector) { return reporting_detector == detector; }

}  // namespace iudl
