#pragma once

namespace iudl {

// Why the last execute answered as it did: its 0 covers several cases that a caller may want to
// tell apart (the C interface does).
enum class ExecuteOutcome {
  Tagged,    // records made (execute returned 1)
  Dark,      // the darkness test answered: one "Invalid" record
  Unusable,  // the buffer and sizes cannot be held as a frame: records unchanged
  NotReady,  // no successful initialization, or no tagger: records unchanged
  Failed,    // the frame could not be tagged (a network failed, an exception): no records
};

}  // namespace iudl
