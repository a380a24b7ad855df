#pragma once

#include <cstdint>

// One frame of the detector on the thread that runs it. While an object of this class lives, the
// networks run on that thread belong to one frame and may hand out again the answer they gave to
// an identical input earlier in it; outside any frame, and in the next one, nothing is reused.
class NetworkFrame {
 public:
  NetworkFrame();
  ~NetworkFrame();
  NetworkFrame(const NetworkFrame&) = delete;
  NetworkFrame& operator=(const NetworkFrame&) = delete;

  // The frame running on the calling thread, unique within the process; 0 outside any frame.
  static std::uint64_t current();

 private:
  std::uint64_t outer_;
};
