/*
 * Turns the library's log lines into pass times, open times, failed modules and the fate of the
 * current run. observe tests a line against one known text after another and stores the first
 * match. start_run, called before an execute, resets only what belongs to a run, and the getters
 * then read what has come in since. One mutex guards all the stored state, because lines can
 * arrive on several threads.
 */
#include "LogReader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace scene_detect {
namespace {

// These texts must match the library's lines letter for letter, odd spellings included; correcting
// a word here would leave its lines unrecognised.
constexpr const char* kExecute = "QK Debug: engine-compute: Execute time taken: ";
constexpr const char* kOpen = "QK Debug: engine-compute: Open time taken: ";
constexpr const char* kDecode = "QK Debug: Time taken for decode + nms with Ridediri decoder: ";
constexpr const char* kFailed = "QK Debug: NNet Contructor failed for module ";
constexpr const char* kForModule = " ms for module ";
constexpr const char* kDebug = "QK Debug: ";
constexpr const char* kReached = "QK Debug: Execute called.";
constexpr const char* kAborted = " Execute aborted !";

bool ends_with(const std::string& text, const char* end) {
  const std::size_t n = std::char_traits<char>::length(end);
  return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// "<ms> ms for module <name>" after a prefix.
bool module_time(const std::string& message, const char* prefix, std::string& name, double& ms) {
  // After the prefix, "12.5 ms for module ovx_classifier" gives 12.5 and "ovx_classifier". A
  // missing number, other words after it or an empty name give false, though ms may have been
  // overwritten by then.
  const std::size_t at = message.find(prefix);
  if (at == std::string::npos) return false;
  const char* start = message.c_str() + at + std::char_traits<char>::length(prefix);
  char* end = nullptr;
  ms = std::strtod(start, &end);
  if (end == start) return false;
  const std::string rest(end);
  if (rest.rfind(kForModule, 0) != 0) return false;
  name = rest.substr(std::char_traits<char>::length(kForModule));
  return !name.empty();
}

// Sums the passes of one name: 3 ms and then 4 ms become one entry of 7 ms and 2 passes. New names
// go to the end, which keeps the order first logged.
void add(std::vector<NetworkTime>& list, const std::string& name, double ms) {
  auto it = std::find_if(list.begin(), list.end(), [&name](const NetworkTime& t) { return t.name == name; });
  if (it == list.end()) {
    list.push_back({name, ms, 1});
  } else {
    it->ms += ms;
    ++it->passes;
  }
}

}  // namespace

// Parsing works on locals, so the lock is held only while a result is stored.
void LogReader::observe(const std::string& message) {
  if (ends_with(message, kReached)) {
    std::lock_guard<std::mutex> lock(mutex_);
    reached_ = true;
    return;
  }
  if (ends_with(message, kAborted)) {
    const std::size_t at = message.find(kDebug);
    std::string reason = message.substr(at == std::string::npos ? 0 : at + std::char_traits<char>::length(kDebug));
    reason.resize(reason.size() - std::char_traits<char>::length(kAborted));
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
    std::lock_guard<std::mutex> lock(mutex_);
    // A later refusal within the same run replaces the earlier one.
    refusal_ = reason;
    return;
  }
  std::string name;
  double ms = 0;
  if (module_time(message, kExecute, name, ms)) {
    std::lock_guard<std::mutex> lock(mutex_);
    add(run_, name, ms);
    return;
  }
  if (module_time(message, kOpen, name, ms)) {
    std::lock_guard<std::mutex> lock(mutex_);
    add(opens_, name, ms);
    return;
  }
  std::size_t at = message.find(kDecode);
  if (at != std::string::npos) {
    const char* start = message.c_str() + at + std::char_traits<char>::length(kDecode);
    char* end = nullptr;
    ms = std::strtod(start, &end);
    if (end != start) {
      std::lock_guard<std::mutex> lock(mutex_);
      // Decoding names no module, so its time is listed among the networks under this fixed name.
      add(run_, "decode + nms", ms);
    }
    return;
  }
  at = message.find(kFailed);
  if (at != std::string::npos) {
    std::lock_guard<std::mutex> lock(mutex_);
    failed_.push_back(message.substr(at + std::char_traits<char>::length(kFailed)));
  }
}

// Opens and failed modules stay, as they describe the loaded models and not a single run.
void LogReader::start_run() {
  std::lock_guard<std::mutex> lock(mutex_);
  run_.clear();
  reached_ = false;
  refusal_.clear();
}

bool LogReader::run_reached_records() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reached_;
}

std::string LogReader::run_refusal() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return refusal_;
}

// Returns a copy made under the lock, so the caller can use it while further lines arrive.
std::vector<NetworkTime> LogReader::run() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return run_;
}

std::vector<NetworkTime> LogReader::opens() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return opens_;
}

std::vector<std::string> LogReader::failed_modules() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failed_;
}

}  // namespace scene_detect
