#include "ProgressBar.h"

namespace scene_detect {

ProgressBar::ProgressBar(std::FILE* stream, bool enabled) : stream_(stream), enabled_(enabled) {}

ProgressBar::~ProgressBar() { clear(); }

void ProgressBar::update(long done, long total, const std::string& label) {
  if (!enabled_) return;
  constexpr int kWidth = 30;
  std::string shown = label;
  // Keep the line on one terminal row: long paths are shortened from the left.
  constexpr std::size_t kLabel = 36;
  if (shown.size() > kLabel) shown = "..." + shown.substr(shown.size() - (kLabel - 3));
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
}

void ProgressBar::clear() {
  if (!enabled_ || !drawn_) return;
  std::fprintf(stream_, "\r\033[K");
  std::fflush(stream_);
  drawn_ = false;
}

}  // namespace scene_detect
