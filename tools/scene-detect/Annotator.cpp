/*
 * Draws the results onto copies of the frames and writes them as PNG files. prepare has to come
 * first, as it finds out early whether the directory can be used; reserve then gives each input a
 * name of its own, and frame_path turns that into a file name per frame. write makes the missing
 * subdirectories and stores what draw returns. Only the set of names already taken changes between
 * calls; the drawing depends on its arguments alone.
 */
#include "Annotator.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace fs = std::filesystem;

namespace scene_detect {
namespace {

// In OpenCV's channel order blue, green, red, as the frames are.
const cv::Scalar kColours[] = {{0, 200, 255}, {80, 220, 80}, {255, 160, 40}, {220, 80, 220}, {60, 60, 255}};

// Draws text on a filled black box so it is readable on any picture. The position is moved until
// the box fits, so a label for a box at the top edge slides down into the picture. The inner max
// calls keep the upper limit from falling below the lower one when the picture is smaller than the
// label, which std::clamp does not allow.
void label(cv::Mat& img, const std::string& text, cv::Point at, double scale, const cv::Scalar& colour) {
  int base = 0;
  const int thickness = std::max(1, static_cast<int>(scale * 2));
  const cv::Size size = cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, scale, thickness, &base);
  at.x = std::clamp(at.x, 0, std::max(0, img.cols - size.width - 4));
  at.y = std::clamp(at.y, size.height + 4, std::max(size.height + 4, img.rows - base));
  cv::rectangle(img, cv::Point(at.x, at.y - size.height - 4), cv::Point(at.x + size.width + 4, at.y + base),
                cv::Scalar(0, 0, 0), cv::FILLED);
  cv::putText(img, text, cv::Point(at.x + 2, at.y - 2), cv::FONT_HERSHEY_SIMPLEX, scale, colour, thickness,
              cv::LINE_AA);
}

// A record the mode reports as found: in modes with scores a tag scored 0 is merely listed.
bool found(const FrameResult& r, const Record& rec) { return !r.scores || rec.score > 0; }

}  // namespace

bool Annotator::prepare(std::string& error) const {
  std::error_code ec;
  fs::create_directories(dir_, ec);
  if (ec) {
    error = "--annotate: cannot create '" + dir_ + "': " + ec.message();
    return false;
  }
  const std::string probe = (fs::path(dir_) / (".scene-detect-probe-" + std::to_string(getpid()))).string();
  // O_EXCL refuses a file that already exists, so the unlink below removes only what was created
  // here.
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) {
    error = "--annotate: cannot write into '" + dir_ + "': " + std::strerror(errno);
    return false;
  }
  close(fd);
  unlink(probe.c_str());
  return true;
}

// The path is normalised first, so "a/../x.png" and "x.png" count as the same name. Three inputs
// called x.png get x.png, x.png~2 and x.png~3; a numbered name that is itself taken is skipped
// too.
std::string Annotator::reserve(const InputItem& item) {
  const std::string base = (fs::path(dir_) / fs::path(item.relative)).lexically_normal().string();
  std::string name = base;
  for (int n = 2; !taken_.insert(name).second; ++n) name = base + "~" + std::to_string(n);
  return name;
}

std::string Annotator::frame_suffix(int frame) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "_f%06d", frame);
  return buf;
}

std::string Annotator::frame_path(const std::string& base, int frame, bool multi_frame) {
  return multi_frame ? base + frame_suffix(frame) + ".png" : base + ".png";
}

cv::Mat Annotator::draw(const cv::Mat& bgr, const FrameResult& r, int top) {
  cv::Mat img = bgr.clone();
  // Follows the shorter side: 1200 x 600 gives 1.0, and anything under 240 stays at 0.4 so that
  // text remains legible.
  const double scale = std::max(0.4, std::min(img.cols, img.rows) / 600.0);
  const int thickness = std::max(1, static_cast<int>(scale * 3));
  const std::size_t shown = top <= 0 ? r.records.size() : std::min(r.records.size(), static_cast<std::size_t>(top));
  // Whole-frame results are listed in the top left corner, one line each while the picture has
  // room; the last line that fits says how many were left out.
  // A line is a label's height (text, its margin of 4 and the descent) and a gap of 2.
  int base = 0;
  const int text_height =
      cv::getTextSize("Ag", cv::FONT_HERSHEY_SIMPLEX, scale, std::max(1, static_cast<int>(scale * 2)), &base).height;
  const int step = text_height + 4 + base + 2;
  // How many lines fit with the last label's bottom still inside the picture. With a text height
  // of 20 and a descent of 10, step is 36, and 480 rows give (480 - 1 - 10) / 36 = 13 lines; the
  // last one ends at 13 * 36 + 10 = 478.
  const int room = std::max(0, (img.rows - 1 - base) / step);
  // The records drawn: found ones among those --top prints; boxes where they have one, the others
  // listed in the corner.
  std::vector<std::size_t> boxed;
  std::vector<std::size_t> listed;
  for (std::size_t i = 0; i < shown; ++i) {
    if (!found(r, r.records[i])) continue;
    (r.records[i].width > 0 && r.records[i].height > 0 ? boxed : listed).push_back(i);
  }
  std::size_t left_out = 0;
  // Records beyond top are not drawn, but the found ones are counted for the last line.
  for (std::size_t i = shown; i < r.records.size(); ++i) left_out += found(r, r.records[i]) ? 1 : 0;
  std::size_t lines = listed.size() + (left_out > 0 ? 1 : 0);
  std::size_t fitting = listed.size();
  // Gives up one line for the count. Five listed records and room for three give two records and
  // "(3 more)". With no room at all both numbers become 0 and nothing is listed.
  if (lines > static_cast<std::size_t>(room)) {
    fitting = room > 0 ? static_cast<std::size_t>(room - 1) : 0;
    lines = room;
  }
  const auto text_of = [&r](const Record& rec) {
    return r.scores ? rec.text + " " + std::to_string(rec.score) + "%" : rec.text;
  };
  // Chosen by the record's index, so boxed and listed records share one sequence; the sixth record
  // has the first colour again.
  const auto colour_of = [](std::size_t i) { return kColours[i % (sizeof kColours / sizeof kColours[0])]; };
  for (std::size_t i : boxed) {
    const Record& rec = r.records[i];
    cv::rectangle(img, cv::Rect(rec.x, rec.y, rec.width, rec.height), colour_of(i), thickness);
    label(img, text_of(rec), cv::Point(rec.x, rec.y), scale, colour_of(i));
  }
  for (std::size_t k = 0; k < fitting; ++k) {
    label(img, text_of(r.records[listed[k]]), cv::Point(4, step * static_cast<int>(k + 1)), scale,
          colour_of(listed[k]));
  }
  // True just when a line was set aside for the count, either because top cut off found records or
  // because the corner is full. The number covers both.
  if (fitting < lines) {
    const std::size_t more = left_out + listed.size() - fitting;
    label(img, "(" + std::to_string(more) + " more)", cv::Point(4, step * static_cast<int>(fitting + 1)), scale,
          cv::Scalar(200, 200, 200));
  }
  return img;
}

// imwrite reports failure in two ways, by returning false or by throwing; both end as false with a
// message. The parent directory is made for each file because relative names may contain
// directories.
bool Annotator::write(const cv::Mat& bgr, const FrameResult& r, int top, const std::string& path,
                      std::string& error) const {
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (ec) {
    error = "cannot create '" + fs::path(path).parent_path().string() + "': " + ec.message();
    return false;
  }
  bool ok = false;
  try {
    ok = cv::imwrite(path, draw(bgr, r, top));
  } catch (const cv::Exception& e) {
    error = "cannot write '" + path + "': " + e.what();
    return false;
  }
  if (!ok) error = "cannot write '" + path + "'";
  return ok;
}

}  // namespace scene_detect
