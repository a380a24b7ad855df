/*
 * Creates a uniquely named directory on construction, fills it on request, and deletes the whole
 * tree on destruction.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace sd_test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sd_test_XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name only after this call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // With ec passed, a failed removal doesn't throw out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& relative, const std::string& contents) const {
  const std::filesystem::path full = std::filesystem::path(path_) / relative;
  // ofstream creates no directories: for "a/b.txt", "a" must exist first.
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out << contents;
  return full.string();
}

std::string TempDir::mkdir(const std::string& relative) const {
  const std::filesystem::path full = std::filesystem::path(path_) / relative;
  std::filesystem::create_directories(full);
  return full.string();
}

}  // namespace sd_test
