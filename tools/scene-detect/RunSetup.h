#pragma once

#include <string>
#include <vector>

#include "Annotator.h"
#include "Evaluation.h"
#include "FaceMetadata.h"
#include "InputCollector.h"
#include "Options.h"

namespace scene_detect {

// The files a run reads, and the place it writes to, before any frame: the metadata, the
// labels and the directory of annotated copies. A broken one is a usage error, found before the
// models are opened.
class RunSetup {
 public:
  explicit RunSetup(const Options& options) : options_(options), annotator_(options.annotate_dir) {}

  // false with the message when a file cannot be read or the directory cannot be written.
  bool load(std::string& error);

  // The metadata for one frame: the one file for all frames, or the frame's own file in the
  // metadata directory (none is fine). false with a message for a file that exists but is broken.
  bool frame_metadata(const InputItem& item, int frame, bool multi, FaceMetadata& out, std::string& error) const;

  const std::vector<Evaluation::Picture>& labelled() const { return labelled_; }
  Annotator& annotator() { return annotator_; }

 private:
  const Options& options_;
  FaceMetadata shared_meta_;
  Annotator annotator_;
  std::vector<Evaluation::Picture> labelled_;
};

}  // namespace scene_detect
