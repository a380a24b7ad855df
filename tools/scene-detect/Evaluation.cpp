/*
 * Reads a labels file into pictures with their acceptable tags, then keeps the tally of a run
 * against them. load() is static and leaves the counters alone; score() advances them frame by
 * frame, and summary() may be called at any point, even before the first frame.
 */
#include "Evaluation.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace scene_detect {
namespace {

std::string joined(const std::vector<std::string>& tags) {
  std::string out;
  for (const std::string& t : tags) out += (out.empty() ? "" : ",") + t;
  return out;
}

}  // namespace

bool Evaluation::load(const std::string& labels_path, std::vector<Picture>& out, std::string& error) {
  out.clear();
  std::ifstream in(labels_path);
  std::error_code ec;
  // Opening a directory as a stream can succeed on Linux and fail only on reading, so it is ruled
  // out here. The error_code overload keeps the check from throwing.
  if (!in || fs::is_directory(labels_path, ec)) {
    error = "cannot read the labels file '" + labels_path + "'";
    return false;
  }
  const fs::path base = fs::path(labels_path).parent_path();
  std::set<std::string> seen;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Counted before blank lines and comments are skipped, so the number in a message matches the
    // line an editor shows.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();  // files written on another system
    if (line.empty() || line[0] == '#') continue;
    const std::string where = labels_path + ":" + std::to_string(number) + ": ";
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) {
      error = where + "expected a picture, a tab and its acceptable tags";
      return false;
    }
    Picture p;
    const fs::path picture = line.substr(0, tab);
    // Normalizing makes "a/../b.jpg" and "b.jpg" the same entry for the duplicate check below. It
    // works on the text alone, so symbolic links are not followed.
    p.path = (picture.is_absolute() ? picture : base / picture).lexically_normal().string();
    const std::string list = line.substr(tab + 1);
    // The bound includes size() so that an empty last tag is caught. For "a," the comma at 1 moves
    // start to 2, which equals the size, and the tag there is empty. For "a,b" start goes 0, 2, 4
    // and the loop ends.
    for (std::size_t start = 0; start <= list.size();) {
      const std::size_t comma = std::min(list.find(',', start), list.size());
      const std::string tag = list.substr(start, comma - start);
      if (tag.empty()) {
        error = where + "an empty tag in '" + list + "'";
        return false;
      }
      p.tags.push_back(tag);
      start = comma + 1;
    }
    if (!seen.insert(p.path).second) {
      error = where + "'" + p.path + "' is listed twice";
      return false;
    }
    out.push_back(std::move(p));
  }
  if (out.empty()) {
    error = "the labels file '" + labels_path + "' lists no picture";
    return false;
  }
  return true;
}

std::string Evaluation::score(const std::string& name, const std::vector<std::string>& tags,
                              const std::vector<Record>& records) {
  ++total_;
  const std::string top = records.empty() ? "(no record)" : records.front().text;
  // Tags must match the whole text, case included. A frame without records stays in the total as a
  // miss.
  if (!records.empty() && std::find(tags.begin(), tags.end(), top) != tags.end()) {
    ++hits_;
    return "";
  }
  return "miss: " + name + ": top " + top + ", acceptable " + joined(tags) + "\n";
}

std::string Evaluation::summary() const {
  char percent[32] = "";
  // With no frames scored the percentage is left out, which avoids dividing by zero. The 100.0
  // makes the division floating point: 2 hits of 3 print as 66.7%.
  if (total_ > 0) std::snprintf(percent, sizeof percent, " (%.1f%%)", 100.0 * hits_ / total_);
  return "accuracy: " + std::to_string(hits_) + "/" + std::to_string(total_) + percent + "\n";
}

}  // namespace scene_detect
