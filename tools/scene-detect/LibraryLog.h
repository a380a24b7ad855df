#pragma once

#include <functional>
#include <string>

namespace scene_detect {

// The engine logs through Android's liblog, whose host build writes every line to standard error
// by default. The tool installs its own logger: lines are dropped unless asked for, and then go
// to standard error in liblog's own format; standard output never sees them. Every line, shown
// or not, is offered to the listener first, so that the tool can read the library's timings and
// failures from it.
class LibraryLog {
 public:
  // Called with each line's message (the text after the tag), on whichever thread logged it.
  using Listener = std::function<void(const std::string& message)>;
  // Called around the writing of a shown line: it must call write once, and may clear what it
  // drew on the terminal first.
  using Writer = std::function<void(const std::function<void()>& write)>;

  // Installs the logger; the listener and the writer may be empty. They must be set before the
  // library's threads start and outlive them.
  static void install(bool show, Listener listener, Writer writer);
};

}  // namespace scene_detect
