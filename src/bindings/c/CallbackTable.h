#pragma once

#include <array>
#include <cstddef>
#include <mutex>

#include "iudl/scene_detector_c.h"

// The C++ facade reports an initialization through a plain function pointer (ok, mode) without a
// context, while a C caller needs to know which detector reported and with which of its own
// pointers. Each live handle therefore owns one slot of a fixed table, and each slot has a
// function of its own that the facade can be given.
class CallbackTable {
 public:
  static constexpr std::size_t kSlots = 64;
  using Trampoline = void (*)(bool, int);

  struct Target {
    scene_detector_callback callback = nullptr;
    void* user = nullptr;
  };

  // Never destroyed: library threads may still report while the process exits.
  static CallbackTable& instance();

  // A free slot bound to handle, or kSlots when every slot is taken.
  std::size_t acquire(scene_detector* handle);
  // Called once the handle's facade is gone, so no report can come through the slot any more.
  void release(std::size_t slot);

  // Arms the slot for one report to target, unless a report is still due (false then).
  bool arm(std::size_t slot, Target target);
  // Takes back an arming whose initialization was refused (no report will come for it).
  void disarm(std::size_t slot);

  Trampoline trampoline(std::size_t slot) const;
  // The report of the slot's handle: delivered to the target it was armed with.
  void report(std::size_t slot, bool ok, int mode);

 private:
  struct Slot {
    std::mutex mutex;
    scene_detector* handle = nullptr;
    Target target;
    bool armed = false;
  };

  CallbackTable() = default;

  std::mutex acquire_mutex_;
  std::array<Slot, kSlots> slots_;
};
