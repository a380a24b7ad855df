#pragma once

#include <string>

#include "Options.h"
#include "ResultPrinter.h"

namespace scene_detect {

// The model directory of a run: as the user named it (resolved), and as the library is handed it.
class ModelLocation {
 public:
  // Resolves --models, or the demo models installed beside the tool at exe_path, and warns on
  // standard error of what will keep the mode's modules from opening. false, with the message
  // printed, when there is no such directory.
  bool resolve(const Options& options, const std::string& exe_path);

  // The resolved directory, as the outputs show it.
  const std::string& shown() const { return shown_; }
  // The absolute directory path ending in "/" that initialize gets.
  const std::string& library_dir() const { return library_dir_; }

  // The directory and each module's tag from its info file.
  ModelsInUse in_use(iudl::Mode mode) const;

  // The demo models installed with the tool at exe_path: <dir of exe>/../<their place below the
  // installation's root>.
  static std::string default_dir(const std::string& exe_path);

 private:
  void warn(iudl::Mode mode) const;

  std::string shown_;
  std::string library_dir_;
};

}  // namespace scene_detect
