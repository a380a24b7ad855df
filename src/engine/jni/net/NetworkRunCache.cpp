#include "net/NetworkRunCache.h"

#include <cstring>

void NetworkRunCache::start(std::uint64_t frame) {
  if (frame == 0 || frame != frame_) used_ = 0;
  frame_ = frame;
}

const std::vector<NetworkRunCache::Layer>* NetworkRunCache::find(const void* input, std::size_t bytes) const {
  if (frame_ == 0) return nullptr;
  for (std::size_t i = 0; i < used_; ++i) {
    const Run& run = runs_[i];
    if (run.input.size() == bytes && std::memcmp(run.input.data(), input, bytes) == 0) return &run.layers;
  }
  return nullptr;
}

std::vector<NetworkRunCache::Layer>& NetworkRunCache::add(const void* input, std::size_t bytes, std::size_t count) {
  if (used_ == runs_.size()) runs_.emplace_back();
  Run& run = runs_[used_++];
  const auto* p = static_cast<const unsigned char*>(input);
  run.input.assign(p, p + bytes);
  run.layers.resize(count);
  return run.layers;
}
