/*
 * Keeps a rectangle in source coordinates and a mirror flag over a shared pixel source, so cutting
 * and mirroring change only those numbers. Pixels are read when pixels(), a resize or the darkness
 * test asks for them. An image that is not 8-bit BGR has no source_, so it can still give its
 * pixels but both resizes return false.
 */
#include "image/frame_image.h"

#include <utility>
#include <vector>

#include "image/image_utils.h"
#include "image/mat_crop.h"
#include "image/region_resizer.h"

FrameImage::FrameImage(const cv::Mat& image) : rows(image.rows), cols(image.cols), image_(image) {
  if (image.empty()) {
    rows = cols = 0;
    return;
  }
  region_ = cv::Rect(0, 0, image.cols, image.rows);
  if (image.type() == CV_8UC3) source_ = std::make_shared<MatCrop>(image);
}

FrameImage::FrameImage(std::shared_ptr<const CropPixels> source) : source_(std::move(source)) {
  if (!source_ || source_->size().empty()) {
    source_.reset();
    return;
  }
  region_ = cv::Rect(cv::Point(0, 0), source_->size());
  rows = region_.height;
  cols = region_.width;
}

int FrameImage::type() const { return source_ || image_.empty() ? CV_8UC3 : image_.type(); }

FrameImage FrameImage::region(const cv::Rect& r) const {
  FrameImage part;
  // With r.x already known to be non-negative, subtracting it from cols cannot overflow, while r.x
  // + r.width could.
  if (empty() || r.width <= 0 || r.height <= 0 || r.x < 0 || r.y < 0 || r.width > cols - r.x || r.height > rows - r.y) {
    return part;
  }
  part = *this;
  // In a mirrored image, r.x counts from the region's right edge. With region_.x 10, cols 100, r.x
  // 5 and width 20, the part starts at source column 85.
  const int x = mirrored_ ? region_.x + cols - r.x - r.width : region_.x + r.x;
  part.region_ = cv::Rect(x, region_.y + r.y, r.width, r.height);
  part.cols = r.width;
  part.rows = r.height;
  return part;
}

FrameImage FrameImage::mirrored() const {
  FrameImage m = *this;
  m.mirrored_ = !mirrored_;
  return m;
}

cv::Mat FrameImage::pixels() const {
  if (empty()) return cv::Mat();
  // Only a mirrored BGR image skips this branch; it is read through source_ below, with its
  // columns in reverse order.
  if (!image_.empty() && (!mirrored_ || !source_)) {
    const cv::Mat view = region_ == cv::Rect(0, 0, image_.cols, image_.rows) ? image_ : image_(region_);
    if (!mirrored_) return view;
    cv::Mat m;
    cv::flip(view, m, 1);
    return m;
  }
  if (!mirrored_ && region_ == cv::Rect(cv::Point(0, 0), source_->size())) return source_->pixels();
  cv::Mat out(rows, cols, CV_8UC3);
  std::vector<int> columns(static_cast<std::size_t>(cols));
  for (int c = 0; c < cols; ++c) {
    columns[static_cast<std::size_t>(c)] = region_.x + (mirrored_ ? cols - 1 - c : c);
  }
  for (int r = 0; r < rows; ++r) source_->row(region_.y + r, columns.data(), cols, out.ptr(r));
  return out;
}

bool FrameImage::network_input(cv::Size size, RegionResizer& resizer, cv::Mat& out) const {
  return source_ && resizer.to_float(*source_, region_, size, mirrored_, out);
}

bool FrameImage::is_dark() const {
  if (empty()) return false;
  // Whether read mirrored or not, the same pixels are counted and summed.
  if (source_ && image_.empty() && region_ == cv::Rect(cv::Point(0, 0), source_->size())) {
    // Reading the source directly avoids building the whole image; a cut region or an image-backed
    // one goes through pixels() instead.
    return is_image_dark(*source_);
  }
  return is_image_dark(pixels());
}

bool FrameImage::resized(cv::Size size, RegionResizer& resizer, cv::Mat& out) const {
  return source_ && resizer.to_bytes(*source_, region_, size, mirrored_, out);
}
