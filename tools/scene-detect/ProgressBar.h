#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

namespace scene_detect {

// A one-line progress bar on a terminal stream, redrawn in place at most a few times a second.
// Disabled bars print nothing, so callers need not test whether the stream is a terminal each
// time. Other writers to the stream go through interrupt(), so that their lines never share a
// row with the bar; the library's logging threads may call it.
class ProgressBar {
 public:
  ProgressBar(std::FILE* stream, bool enabled, std::chrono::milliseconds min_interval = std::chrono::milliseconds(250));
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  bool enabled() const { return enabled_; }
  // done of total frames (total 0: unknown; the bar then shows a count only). Drawn when the last
  // drawing is older than the interval, and always when done reaches total.
  void update(long done, long total, const std::string& label);
  // Clears the line so that following messages start on an empty line.
  void clear();
  // Clears the bar's line, then calls write, which writes whole lines of its own.
  void interrupt(const std::function<void()>& write);
  // Runs work while no other writer reaches the stream through the bar, leaving the bar as it is.
  void exclusive(const std::function<void()>& work);
  // Draws the final count and ends the bar's line, leaving it on the terminal.
  void finish(long done, long total);
  // Wipes a bar that is on the terminal, from a signal handler: it takes no lock and writes to the
  // terminal the bar was made for even while standard error is redirected.
  void clear_from_signal_handler() const;

 private:
  void draw(long done, long total, const std::string& label);
  void erase();

  std::FILE* stream_;
  bool enabled_;
  std::chrono::milliseconds min_interval_;
  std::mutex mutex_;
  bool drawn_ = false;
  std::atomic<bool> on_screen_{false};  // drawn_ as a signal handler may read it
  int terminal_fd_ = -1;                // the stream's terminal, kept apart from later redirections
  bool ever_drawn_ = false;
  std::chrono::steady_clock::time_point last_draw_;
};

}  // namespace scene_detect
