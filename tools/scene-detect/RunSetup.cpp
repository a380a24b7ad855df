/*
 * Loads and checks the files the options name, stopping at the first failure, and later picks the
 * metadata for each frame, where a single metadata file takes precedence over a directory.
 */
#include "RunSetup.h"

#include <filesystem>
#include <system_error>

#include "MetadataDirectory.h"

namespace fs = std::filesystem;

namespace scene_detect {

bool RunSetup::load(std::string& error) {
  const Options& o = options_;
  if (!o.meta_file.empty() && !FaceMetadata::load(o.meta_file, shared_meta_, error)) return false;
  if (!o.meta_dir.empty() && !MetadataDirectory::check(o.meta_dir, error)) return false;
  if (!o.annotate_dir.empty() && !annotator_.prepare(error)) return false;
  return o.eval_file.empty() || Evaluation::load(o.eval_file, labelled_, error);
}

bool RunSetup::frame_metadata(const InputItem& item, int frame, bool multi, FaceMetadata& out,
                              std::string& error) const {
  const Options& o = options_;
  if (!o.meta_file.empty()) {
    out = shared_meta_;
    return true;
  }
  out = FaceMetadata();
  if (o.meta_dir.empty()) return true;
  // Keeps the relative directory: "a/b.jpg" looks for "a/b.json" below meta_dir.
  const std::string stem = fs::path(item.relative).replace_extension().string();
  std::vector<fs::path> candidates;
  if (multi) {
    // The frame number as it is, or padded as in the names of annotated copies.
    candidates.push_back(fs::path(o.meta_dir) / (stem + "_" + std::to_string(frame) + ".json"));
    candidates.push_back(fs::path(o.meta_dir) / (stem + Annotator::frame_suffix(frame) + ".json"));
  }
  candidates.push_back(fs::path(o.meta_dir) / (stem + ".json"));
  for (const fs::path& p : candidates) {
    std::error_code ec;
    // The error_code form makes a missing file false instead of an exception. The first file that
    // exists decides, so a broken numbered one is reported and the general one is not tried.
    if (fs::is_regular_file(p, ec)) return FaceMetadata::load(p.string(), out, error);
  }
  return true;
}

}  // namespace scene_detect
