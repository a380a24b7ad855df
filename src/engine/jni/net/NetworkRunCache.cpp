/*
 * Treats runs_ as a pool whose first used_ entries belong to frame_; start() resets the count but
 * keeps the buffers.
 */
#include "net/NetworkRunCache.h"

#include <cstring>

void NetworkRunCache::start(std::uint64_t frame) {
  if (frame == 0 || frame != frame_) used_ = 0;
  frame_ = frame;
}

cv::Mat& NetworkRunCache::next_input() {
  // Growing the vector may move its runs, which invalidates pointers from an earlier find().
  if (used_ == runs_.size()) runs_.emplace_back();
  return runs_[used_].input;
}

const std::vector<NetworkRunCache::Layer>* NetworkRunCache::find(const void* input, std::size_t bytes) const {
  if (frame_ == 0) return nullptr;
  for (std::size_t i = 0; i < used_; ++i) {
    const Run& run = runs_[i];
    const std::size_t kept = run.input.total() * run.input.elemSize();
    if (kept == bytes && std::memcmp(run.input.data, input, bytes) == 0) return &run.layers;
  }
  return nullptr;
}

std::vector<NetworkRunCache::Layer>& NetworkRunCache::add(std::size_t count) {
  // Makes sure the slot exists even if the caller never asked for the buffer.
  next_input();
  Run& run = runs_[used_++];
  run.layers.resize(count);
  return run.layers;
}
