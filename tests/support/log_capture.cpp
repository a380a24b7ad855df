/*
 * Routes Android log messages into one process-wide list while a LogCapture lives. The logger
 * callback appends under a mutex, since messages can come from several threads, and the queries
 * work on a copy of the list, with the prefix stripped for text matching.
 */
#include "support/log_capture.h"

#include <android/log.h>

#include <algorithm>

namespace sd_test {
namespace {

std::mutex g_mutex;
std::vector<LogCapture::Line>* g_lines = nullptr;

void capture_logger(const struct __android_logger_data* data, const char* message) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Drops a message that still arrives after the destructor has freed the list.
  if (g_lines == nullptr) return;
  g_lines->push_back({data->priority, data->tag ? data->tag : "", message ? message : ""});
}

}  // namespace

LogCapture::LogCapture() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_lines = new std::vector<Line>();
  }
  // Installed last, so that the list exists before the first message arrives.
  __android_log_set_logger(capture_logger);
}

LogCapture::~LogCapture() {
  __android_log_set_logger(__android_log_stderr_logger);
  std::lock_guard<std::mutex> lock(g_mutex);
  delete g_lines;
  g_lines = nullptr;
}

std::vector<LogCapture::Line> LogCapture::lines() const {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_lines ? *g_lines : std::vector<Line>{};
}

std::string LogCapture::strip_prefix(const std::string& message) {
  // "<file>: <line>: " - the file name holds no ": ", the line is digits.
  auto first = message.find(": ");
  if (first == std::string::npos) return message;
  auto second = message.find(": ", first + 2);
  if (second == std::string::npos) return message;
  const std::string number = message.substr(first + 2, second - first - 2);
  // "a.cpp: 12: x" gives "12" here and returns "x"; "error: bad: x" gives "bad" and stays whole.
  if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return message;
  return message.substr(second + 2);
}

std::vector<std::string> LogCapture::texts() const {
  std::vector<std::string> out;
  for (const auto& l : lines()) out.push_back(strip_prefix(l.message));
  return out;
}

bool LogCapture::has(const std::string& text) const { return count(text) > 0; }

int LogCapture::count(const std::string& text) const {
  int n = 0;
  for (const auto& t : texts()) n += (t == text) ? 1 : 0;
  return n;
}

// Searches the stripped text, so a fragment found only in the prefix does not match; an empty
// fragment matches any line.
bool LogCapture::contains(const std::string& fragment) const {
  for (const auto& t : texts())
    if (t.find(fragment) != std::string::npos) return true;
  return false;
}

void LogCapture::clear() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_lines) g_lines->clear();
}

}  // namespace sd_test
