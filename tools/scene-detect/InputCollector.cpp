/*
 * Turns command-line paths into one ordered list of things to open and a list of paths that could
 * not be used. Each argument is looked up on the file system: a path that is no directory becomes
 * one item, while a directory is walked, filtered and sorted before its files are added. Arguments
 * keep their order, and an unusable one is recorded while the rest go on. No file is opened to
 * learn its type; the extension and the raw flag decide.
 */
#include "InputCollector.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace scene_detect {
namespace {

std::string lower_extension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  // The lambda takes unsigned char because std::tolower is undefined for negative char values,
  // which non-ASCII path bytes may have.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

bool hidden(const fs::path& p) {
  const std::string name = p.filename().string();
  return !name.empty() && name[0] == '.';
}

}  // namespace

bool is_video_name(const std::string& path) {
  static const char* const kVideo[] = {".mp4",  ".m4v", ".mov",  ".avi", ".mkv",
                                       ".webm", ".mpg", ".mpeg", ".3gp", ".wmv"};
  const std::string ext = lower_extension(path);
  return std::find(std::begin(kVideo), std::end(kVideo), ext) != std::end(kVideo);
}

bool is_picture_name(const std::string& path) {
  // What OpenCV's image codecs read on Debian.
  static const char* const kPicture[] = {".png",  ".jpg",  ".jpeg", ".jpe", ".bmp", ".dib", ".tif",
                                         ".tiff", ".webp", ".pbm",  ".pgm", ".ppm", ".pnm", ".pxm",
                                         ".pfm",  ".sr",   ".ras",  ".jp2", ".exr", ".hdr", ".pic"};
  const std::string ext = lower_extension(path);
  return std::find(std::begin(kPicture), std::end(kPicture), ext) != std::end(kPicture);
}

InputList collect_inputs(const std::vector<std::string>& paths, bool raw) {
  InputList out;
  // The raw flag outranks the extension. A file named directly with an unlisted extension, such as
  // notes.dat, becomes an Image item.
  auto kind_of = [raw](const std::string& p) {
    if (raw) return InputKind::Raw;
    return is_video_name(p) ? InputKind::Video : InputKind::Image;
  };
  for (const std::string& arg : paths) {
    std::error_code ec;
    const fs::file_status st = fs::status(arg, ec);
    if (ec || !fs::exists(st)) {
      out.errors.push_back({arg, "no such file or directory"});
      continue;
    }
    if (!fs::is_directory(st)) {
      out.items.push_back({arg, fs::path(arg).filename().string(), kind_of(arg), false});
      continue;
    }
    std::vector<fs::path> found;
    fs::recursive_directory_iterator it(arg, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
      out.errors.push_back({arg, "cannot read the directory: " + ec.message()});
      continue;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) {
        out.errors.push_back({arg, "cannot read the directory: " + ec.message()});
        break;
      }
      if (hidden(it->path())) {
        // Without this the walk would still go down into a hidden directory, since continue skips
        // only the entry itself.
        if (it->is_directory(ec)) it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file(ec)) continue;
      const std::string p = it->path().string();
      if (raw || is_picture_name(p) || is_video_name(p)) found.push_back(it->path());
    }
    // Directory iteration has no specified order, so sorting makes the result repeatable.
    std::sort(found.begin(), found.end());
    for (const fs::path& p : found) {
      // With arg "shots", "shots/a/b.jpg" gets the relative name "a/b.jpg", so equal file names in
      // different subdirectories stay apart.
      out.items.push_back({p.string(), p.lexically_relative(arg).string(), kind_of(p.string()), true});
    }
  }
  return out;
}

}  // namespace scene_detect
