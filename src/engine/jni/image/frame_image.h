#pragma once

#include <memory>

#include <opencv2/core.hpp>

#include "image/crop_pixels.h"

class RegionResizer;

// What the networks of a frame are handed: a rectangle of the frame's upright crop, possibly as its
// mirror image, without its pixels having been made. Cutting a region out of it or mirroring it
// copies nothing; network_input resizes straight from the crop's source (the camera buffer for a
// frame of the detector), and pixels() makes the bytes for the readers that need them all. Made
// from a cv::Mat it reads that image's pixels (a header sharing them is kept), so an image can be
// passed wherever one of these is asked for. Cheap to copy; copies share the source.
class FrameImage {
 public:
  FrameImage() = default;
  // NOLINTNEXTLINE(google-explicit-constructor): images are handed on as they always were
  FrameImage(const cv::Mat& image);
  explicit FrameImage(std::shared_ptr<const CropPixels> source);

  bool empty() const { return cols == 0 || rows == 0; }
  cv::Size size() const { return cv::Size(cols, rows); }
  // The pixel type: that of the image it was made from, 8-bit BGR otherwise.
  int type() const;

  // The part r of this image (in its own coordinates, mirrored ones included); empty unless r lies
  // inside it.
  FrameImage region(const cv::Rect& r) const;
  // Left and right exchanged.
  FrameImage mirrored() const;

  // The pixels: a view of the image it was made from when unmirrored (that very header when
  // whole), else new 8-bit BGR pixels.
  cv::Mat pixels() const;
  // The whole image resized bilinearly to size and widened to float, as cv::resize and convertTo
  // would give it from pixels(). False for an empty image or size, or an image that is not 8-bit
  // BGR.
  bool network_input(cv::Size size, RegionResizer& resizer, cv::Mat& out) const;
  // The same in 8 bits.
  bool resized(cv::Size size, RegionResizer& resizer, cv::Mat& out) const;
  // The darkness decision of is_image_dark (image_utils.h) over the image; a frame's crop is
  // converted only as far as the decision reads it.
  bool is_dark() const;

  int rows = 0;
  int cols = 0;

 private:
  std::shared_ptr<const CropPixels> source_;
  cv::Mat image_;          // when made from an image: all of it
  cv::Rect region_;        // in the source (and in image_)
  bool mirrored_ = false;  // region_ read right to left
};
