#pragma once

#include <csignal>

#include "ProgressBar.h"

namespace scene_detect {

// While it lives, SIGINT and SIGTERM first wipe the progress bar from the terminal, so that the
// shell's prompt does not land behind a half-drawn bar, and then end the process by the same
// signal, so that the caller sees the conventional status (130 and 143 in a shell).
class InterruptCleanup {
 public:
  explicit InterruptCleanup(const ProgressBar& bar);
  ~InterruptCleanup();
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;

 private:
  struct sigaction previous_int_ {};
  struct sigaction previous_term_ {};
};

}  // namespace scene_detect
