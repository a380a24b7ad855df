#pragma once

#include <android/log.h>

#include <cstddef>

// Every engine log line goes through KAV_LOG: information priority, one tag, and a
// "<file base name>: <line>: " prefix so a line can be traced to its source without symbols.
#define KAV_LOG_TAG "ZazivOrizudUZI_OVX"

namespace kav_log {

struct BaseName {
  char text[96];
};

// The source file's name without directory and extension, worked out at compile time.
constexpr BaseName base_name(const char* path) {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t i = 0;
  for (; path[i] != '\0'; ++i) {
    if (path[i] == '/' || path[i] == '\\') start = i + 1;
  }
  end = i;
  for (std::size_t j = start; path[j] != '\0'; ++j) {
    if (path[j] == '.') end = j;
  }
  BaseName out{};
  std::size_t n = 0;
  for (std::size_t j = start; j < end && n + 1 < sizeof(out.text); ++j) out.text[n++] = path[j];
  out.text[n] = '\0';
  return out;
}

}  // namespace kav_log

#define KAV_LOG(fmt, ...)                                                                                            \
  do {                                                                                                               \
    static constexpr ::kav_log::BaseName kav_log_file_ = ::kav_log::base_name(__FILE__);                             \
    __android_log_print(ANDROID_LOG_INFO, KAV_LOG_TAG, "%s: %d: " fmt, kav_log_file_.text, __LINE__, ##__VA_ARGS__); \
  } while (0)

// For code shared by several classes whose log lines must name each class's own source file.
#define KAV_LOG_AS(file, fmt, ...) \
  __android_log_print(ANDROID_LOG_INFO, KAV_LOG_TAG, "%s: %d: " fmt, (file), __LINE__, ##__VA_ARGS__)
