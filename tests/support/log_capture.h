#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace sd_test {

// Captures what the engine writes to the Android log while it is alive; restores the standard
// error logger afterwards. One at a time per process.
class LogCapture {
 public:
  struct Line {
    int priority;
    std::string tag;
    std::string message;  // as formatted, "<file>: <line>: <text>"
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> lines() const;
  // Message texts with the "<file>: <line>: " prefix removed.
  std::vector<std::string> texts() const;
  // True when some line's text (prefix removed) equals text exactly.
  bool has(const std::string& text) const;
  // True when some line's text contains fragment.
  bool contains(const std::string& fragment) const;
  // Number of lines whose text equals text exactly.
  int count(const std::string& text) const;
  void clear();

  // Removes the "<file>: <line>: " prefix of a formatted message.
  static std::string strip_prefix(const std::string& message);
};

}  // namespace sd_test
