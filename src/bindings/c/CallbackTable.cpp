/*
 * Lets a plain function pointer identify its detector: one function is instantiated per slot
 * index, and it passes that index to report. A slot is acquired, armed for one report, then
 * reported or disarmed, and finally released. Where both locks are needed, acquire_mutex_ is taken
 * before the slot's own mutex.
 */
#include "CallbackTable.h"

#include <utility>

namespace {

template <std::size_t I>
void trampoline(bool ok, int mode) {
  CallbackTable::instance().report(I, ok, mode);
}

template <std::size_t... I>
constexpr std::array<CallbackTable::Trampoline, sizeof...(I)> make_trampolines(std::index_sequence<I...>) {
  return {&trampoline<I>...};
}

// Built at compile time, so it needs no initialization at run time.
constexpr std::array<CallbackTable::Trampoline, CallbackTable::kSlots> kTrampolines =
    make_trampolines(std::make_index_sequence<CallbackTable::kSlots>());

}  // namespace

CallbackTable& CallbackTable::instance() {
  static CallbackTable* const table = new CallbackTable();
  return *table;
}

std::size_t CallbackTable::acquire(scene_detector* handle) {
  const std::lock_guard<std::mutex> lock(acquire_mutex_);
  for (std::size_t i = 0; i < kSlots; ++i) {
    Slot& slot = slots_[i];
    const std::lock_guard<std::mutex> slot_lock(slot.mutex);
    if (slot.handle == nullptr) {
      slot.handle = handle;
      slot.target = Target();
      slot.armed = false;
      return i;
    }
  }
  return kSlots;
}

void CallbackTable::release(std::size_t slot) {
  // kSlots is acquire's answer for a full table, so passing it back does nothing.
  if (slot >= kSlots) return;
  const std::lock_guard<std::mutex> lock(acquire_mutex_);
  Slot& s = slots_[slot];
  const std::lock_guard<std::mutex> slot_lock(s.mutex);
  s.handle = nullptr;
  s.target = Target();
  s.armed = false;
}

bool CallbackTable::arm(std::size_t slot, Target target) {
  Slot& s = slots_[slot];
  const std::lock_guard<std::mutex> lock(s.mutex);
  // Arming again would replace the target that the report still due belongs to.
  if (s.armed) return false;
  s.target = target;
  s.armed = true;
  return true;
}

void CallbackTable::disarm(std::size_t slot) {
  Slot& s = slots_[slot];
  const std::lock_guard<std::mutex> lock(s.mutex);
  s.armed = false;
  s.target = Target();
}

CallbackTable::Trampoline CallbackTable::trampoline(std::size_t slot) const { return kTrampolines[slot]; }

void CallbackTable::report(std::size_t slot, bool ok, int mode) {
  scene_detector* handle = nullptr;
  Target target;
  {
    Slot& s = slots_[slot];
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.armed) return;
    // Cleared under the lock, so two reports cannot both use one arming. The target is copied
    // because the slot may be armed again once the lock is gone.
    s.armed = false;
    handle = s.handle;
    target = s.target;
  }
  // No lock held: the callback may destroy the handle, which releases this slot.
  if (target.callback != nullptr) target.callback(handle, ok ? 1 : 0, mode, target.user);
}
