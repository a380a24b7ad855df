#pragma once

namespace scene_detect {

// The frame times of a camera that delivers a frame every 1/fps seconds, frame 0 at time 0, and
// the frames a detector busy until some time misses: a frame due while the previous execute is
// still running is dropped, as a camera preview drops it, and the detector takes the first frame
// due once it is free.
class CameraPacer {
 public:
  explicit CameraPacer(double fps) : fps_(fps) {}

  double due_s(long frame) const { return static_cast<double>(frame) / fps_; }
  // The frame handed over next after frame `current` whose execute ended at end_s: the first
  // later frame not due before end_s. Those in between are dropped.
  long next_frame(long current, double end_s) const;
  // Frames due before seconds have passed (frame 0 included).
  long frames_within(double seconds) const;

 private:
  double fps_;
};

}  // namespace scene_detect
