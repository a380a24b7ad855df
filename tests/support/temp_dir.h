#pragma once

#include <string>

namespace sd_test {

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes contents to path()/relative, creating directories on the way; returns the full path.
  std::string write(const std::string& relative, const std::string& contents) const;
  // Creates path()/relative as a directory (and its parents); returns the full path.
  std::string mkdir(const std::string& relative) const;

 private:
  std::string path_;
};

}  // namespace sd_test
