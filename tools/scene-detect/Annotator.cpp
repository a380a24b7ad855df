#include "Annotator.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace fs = std::filesystem;

namespace scene_detect {
namespace {

const cv::Scalar kColours[] = {{0, 200, 255}, {80, 220, 80}, {255, 160, 40}, {220, 80, 220}, {60, 60, 255}};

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

}  // namespace

std::string Annotator::output_path(const InputItem& item, int frame, bool multi_frame) const {
  fs::path rel(item.relative);
  std::string stem = rel.stem().string();
  if (multi_frame) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "_f%06d", frame);
    stem += buf;
  }
  return (fs::path(dir_) / rel.parent_path() / (stem + ".png")).string();
}

cv::Mat Annotator::draw(const cv::Mat& bgr, const FrameResult& r) {
  cv::Mat img = bgr.clone();
  const double scale = std::max(0.4, std::min(img.cols, img.rows) / 600.0);
  const int thickness = std::max(1, static_cast<int>(scale * 3));
  int line = 0;
  for (std::size_t i = 0; i < r.records.size(); ++i) {
    const Record& rec = r.records[i];
    const cv::Scalar& colour = kColours[i % (sizeof kColours / sizeof kColours[0])];
    // Modes ovx and video always report score 0; a "0%" label would only mislead.
    const std::string text = rec.score > 0 ? rec.text + " " + std::to_string(rec.score) + "%" : rec.text;
    if (rec.width > 0 && rec.height > 0) {
      cv::rectangle(img, cv::Rect(rec.x, rec.y, rec.width, rec.height), colour, thickness);
      label(img, text, cv::Point(rec.x, rec.y), scale, colour);
    } else {
      // Whole-frame results are listed in the top left corner.
      const int step = static_cast<int>(30 * scale) + 6;
      label(img, text, cv::Point(4, step * (line + 1)), scale, colour);
      ++line;
    }
  }
  return img;
}

bool Annotator::write(const cv::Mat& bgr, const FrameResult& r, const std::string& path, std::string& error) const {
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (ec) {
    error = "cannot create '" + fs::path(path).parent_path().string() + "': " + ec.message();
    return false;
  }
  bool ok = false;
  try {
    ok = cv::imwrite(path, draw(bgr, r));
  } catch (const cv::Exception& e) {
    error = "cannot write '" + path + "': " + e.what();
    return false;
  }
  if (!ok) error = "cannot write '" + path + "'";
  return ok;
}

}  // namespace scene_detect
