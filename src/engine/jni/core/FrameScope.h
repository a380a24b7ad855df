#pragma once

namespace iudl {

// Ties what an object keeps for one frame to that frame: however the frame ends (refused, failed,
// dark or tagged), forget is called on the object when the scope closes, so a later frame is never
// answered from an earlier one's state.
template <typename T, auto Forget>
class FrameScope {
 public:
  explicit FrameScope(T& held) : held_(held) {}
  ~FrameScope() { (held_.*Forget)(); }
  FrameScope(const FrameScope&) = delete;
  FrameScope& operator=(const FrameScope&) = delete;

 private:
  T& held_;
};

}  // namespace iudl
