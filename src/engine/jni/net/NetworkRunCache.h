#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

// The successful runs of one network within the current frame: each prepared input with copies
// of the output layers it produced, so that a run on an identical input can be answered without
// the inference runtime. Buffers are kept from frame to frame; their contents never are.
class NetworkRunCache {
 public:
  // Copies of the layers of one run; a layer the runtime did not deliver is kept as missing.
  struct Layer {
    std::string name;
    bool present = false;
    std::array<int, 4> dims{};
    std::vector<float> values;
  };

  // Forgets every run unless they belong to frame (0: outside any frame, nothing is kept).
  void start(std::uint64_t frame);
  // The buffer the next input is to be prepared in: kept from frame to frame, so that preparing an
  // input allocates nothing once a frame of its size has been seen, and taken by add() without a
  // copy. find() never compares it with itself: it is not among this frame's runs until add().
  cv::Mat& next_input();
  // The run of this frame on exactly these input bytes, or null.
  const std::vector<Layer>* find(const void* input, std::size_t bytes) const;
  // A new run of this frame on the input in next_input(); the caller fills its layers (resized to
  // count).
  std::vector<Layer>& add(std::size_t count);

 private:
  struct Run {
    cv::Mat input;
    std::vector<Layer> layers;
  };
  std::uint64_t frame_ = 0;
  std::size_t used_ = 0;
  std::vector<Run> runs_;
};
