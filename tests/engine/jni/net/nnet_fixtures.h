#pragma once

// Helpers shared by the network tests: scripted models for the host runtime and a recorder for
// the opening callback.

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace nnet_test {

using sd_test::read_file;
using sd_test::read_floats;

inline void write_floats(const sd_test::TempDir& dir, const std::string& rel, const std::vector<float>& values) {
  dir.write(rel, std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float)));
}

// The record a scripted model writes of the open call it received.
inline nlohmann::json read_open_record(const std::string& path) {
  const std::string text = read_file(path);
  if (text.empty()) return nlohmann::json();
  return nlohmann::json::parse(text);
}

// Counts the callback's calls and keeps the last arguments.
class CallbackRecorder {
 public:
  void operator()(bool success, const std::string& module) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++calls_;
    success_ = success;
    module_ = module;
    cv_.notify_all();
  }

  // Waits (up to a few seconds) for the first call.
  bool wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(5), [this] { return calls_ > 0; });
  }

  int calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  bool success() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return success_;
  }
  std::string module() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return module_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  int calls_ = 0;
  bool success_ = false;
  std::string module_;
};

}  // namespace nnet_test
