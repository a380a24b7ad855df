#include "ProgressBar.h"

#include <unistd.h>

namespace scene_detect {

ProgressBar::ProgressBar(std::FILE* stream, bool enabled, std::chrono::milliseconds min_interval)
    : stream_(stream), enabled_(enabled), min_interval_(min_interval) {
  if (enabled_) terminal_fd_ = dup(fileno(stream_));
}

ProgressBar::~ProgressBar() {
  clear();
  if (terminal_fd_ >= 0) close(terminal_fd_);
}

void ProgressBar::clear_from_signal_handler() const {
  if (terminal_fd_ < 0 || !on_screen_.load()) return;
  static const char kErase[] = "\r\033[K";
  // Nothing can be done about a failed write from a dying process.
  [[maybe_unused]] const ssize_t written = write(terminal_fd_, kErase, sizeof kErase - 1);
}

void ProgressBar::draw(long done, long total, const std::string& label) {
  constexpr int kWidth = 30;
  std::string shown = label;
  // Keep the line on one terminal row: long paths are shortened from the left.
  constexpr std::size_t kLabel = 36;
  if (shown.size() > kLabel) shown = "..." + shown.substr(shown.size() - (kLabel - 3));
  // Marked before it is written: a signal that comes once the bar is visible must find it marked
  // (wiping a line the bar has not reached yet does no harm).
  on_screen_ = true;
  if (total > 0) {
    const long clamped = done > total ? total : done;
    const int filled = static_cast<int>(clamped * kWidth / total);
    std::fprintf(stream_, "\r[%.*s%*s] %ld/%ld %-36s", filled, "==============================", kWidth - filled, "",
                 clamped, total, shown.c_str());
  } else {
    std::fprintf(stream_, "\r%ld frames %-36s", done, shown.c_str());
  }
  std::fflush(stream_);
  drawn_ = true;
  ever_drawn_ = true;
  last_draw_ = std::chrono::steady_clock::now();
}

void ProgressBar::erase() {
  if (!drawn_) return;
  std::fprintf(stream_, "\r\033[K");
  std::fflush(stream_);
  drawn_ = false;
  on_screen_ = false;
}

void ProgressBar::update(long done, long total, const std::string& label) {
  if (!enabled_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  const bool at_end = total > 0 && done >= total;
  if (ever_drawn_ && !at_end && std::chrono::steady_clock::now() - last_draw_ < min_interval_) return;
  draw(done, total, label);
}

void ProgressBar::clear() {
  if (!enabled_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  erase();
}

// The callback must not call back into the bar's locking methods: the mutex is not recursive, and
// the same thread would lock it twice.
void ProgressBar::interrupt(const std::function<void()>& write) {
  // Locked even when disabled: exclusive() keeps writers out whether or not a bar is shown.
  std::lock_guard<std::mutex> lock(mutex_);
  if (enabled_) erase();
  write();
}

void ProgressBar::exclusive(const std::function<void()>& work) {
  std::lock_guard<std::mutex> lock(mutex_);
  work();
}

void ProgressBar::finish(long done, long total) {
  if (!enabled_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!ever_drawn_) return;
  draw(done, total, "");
  std::fputc('\n', stream_);
  std::fflush(stream_);
  drawn_ = false;
  on_screen_ = false;
}

}  // namespace scene_detect
