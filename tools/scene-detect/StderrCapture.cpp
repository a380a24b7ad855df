/*
 * Swaps descriptor 2 for a temporary file around the work, then reads that file back.
 */
#include "StderrCapture.h"

#include <unistd.h>

#include <cstdio>

namespace scene_detect {

std::string StderrCapture::run(const std::function<void()>& work) {
  std::fflush(stderr);
  std::FILE* sink = std::tmpfile();
  const int saved = sink != nullptr ? dup(STDERR_FILENO) : -1;
  if (saved < 0 || dup2(fileno(sink), STDERR_FILENO) < 0) {
    if (saved >= 0) close(saved);
    if (sink != nullptr) std::fclose(sink);
    work();
    return "";
  }
  // Restoring in a destructor brings standard error back even if work throws. The flush must
  // precede dup2, or buffered text would miss the capture.
  struct Restore {
    int saved;
    ~Restore() {
      std::fflush(stderr);
      dup2(saved, STDERR_FILENO);
      close(saved);
    }
  };
  {
    const Restore restore{saved};
    work();
  }
  std::string text;
  std::rewind(sink);
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, sink)) > 0;) text.append(buf, n);
  std::fclose(sink);
  return text;
}

}  // namespace scene_detect
