#include "CameraPacer.h"

#include <algorithm>
#include <cmath>

namespace scene_detect {

long CameraPacer::next_frame(long current, double end_s) const {
  long next = static_cast<long>(std::ceil(end_s * fps_));
  // ceil of a product can land one frame early or late of the exact division; settle on the frame
  // due_s itself calls the first one not before end_s.
  while (next > 0 && due_s(next - 1) >= end_s) --next;
  while (due_s(next) < end_s) ++next;
  return std::max(current + 1, next);
}

long CameraPacer::frames_within(double seconds) const {
  long n = static_cast<long>(std::ceil(seconds * fps_));
  while (n > 0 && due_s(n - 1) >= seconds) --n;
  while (due_s(n) < seconds) ++n;
  return n;
}

}  // namespace scene_detect
