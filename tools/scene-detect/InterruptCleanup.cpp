#include "InterruptCleanup.h"

#include <atomic>

namespace scene_detect {
namespace {

std::atomic<const ProgressBar*> g_bar{nullptr};

void on_signal(int signal) {
  const ProgressBar* bar = g_bar.load();
  if (bar != nullptr) bar->clear_from_signal_handler();
  // SA_RESETHAND has put the default action back; the signal is blocked until the handler returns
  // and is then delivered again, ending the process as if no handler had been there.
  std::raise(signal);
}

}  // namespace

InterruptCleanup::InterruptCleanup(const ProgressBar& bar) {
  g_bar = &bar;
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, &previous_int_);
  sigaction(SIGTERM, &action, &previous_term_);
  // A signal the tool was started with ignored (a background job, nohup) stays ignored.
  if (previous_int_.sa_handler == SIG_IGN) sigaction(SIGINT, &previous_int_, nullptr);
  if (previous_term_.sa_handler == SIG_IGN) sigaction(SIGTERM, &previous_term_, nullptr);
}

InterruptCleanup::~InterruptCleanup() {
  sigaction(SIGINT, &previous_int_, nullptr);
  sigaction(SIGTERM, &previous_term_, nullptr);
  g_bar = nullptr;
}

}  // namespace scene_detect
