#pragma once

#include <exception>
#include <utility>

#include "utils/kav_log.h"

// No exception may reach the application, whose side of the interface need not even be C++: call
// runs, and a failure is logged under log_name (the log name of the interface's own file) and
// answered with on_failure.
template <typename Result, typename Call>
Result guarded_call(const char* log_name, Result on_failure, Call&& call) noexcept {
  try {
    return std::forward<Call>(call)();
  } catch (const std::exception& e) {
    KAV_LOG_AS(log_name, "QK Debug: Exception - %s", e.what());
  } catch (...) {
    KAV_LOG_AS(log_name, "QK Debug: Exception - %s", "not a standard exception");
  }
  return on_failure;
}
