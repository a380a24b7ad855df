#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace sd_test {

// Completion reports of the application's plain-function callback, (success, mode) each.
struct Reports {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<bool, int>> calls;

  static Reports& get() {
    static Reports r;
    return r;
  }
  static void callback(bool ok, int mode) {
    Reports& r = get();
    {
      std::lock_guard<std::mutex> lock(r.mutex);
      r.calls.emplace_back(ok, mode);
    }
    r.changed.notify_all();
  }
  // Waits for the n-th report (networks open in the background); bounded.
  bool wait_for(std::size_t n, int seconds = 20) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(seconds), [&] { return calls.size() >= n; });
  }
  // The reports of one mode (detectors of different modes may initialize side by side).
  std::vector<bool> of_mode(int mode) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<bool> out;
    for (const auto& c : calls) {
      if (c.second == mode) out.push_back(c.first);
    }
    return out;
  }
  bool wait_for_mode(int mode, std::size_t n, int seconds = 20) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(seconds), [&] {
      std::size_t k = 0;
      for (const auto& c : calls) k += c.second == mode ? 1 : 0;
      return k >= n;
    });
  }
  std::vector<std::pair<bool, int>> snapshot() {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
  }
  std::vector<std::pair<bool, int>> take() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::pair<bool, int>> out;
    out.swap(calls);
    return out;
  }
};

}  // namespace sd_test
