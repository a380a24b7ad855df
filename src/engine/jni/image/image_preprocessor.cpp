#include "image/image_preprocessor.h"

#include <opencv2/imgproc.hpp>

#include "image/image_utils.h"
#include "image/region_resizer.h"
#include "utils/kav_log.h"

namespace kavora {

namespace {

// The expanded box of box as a view of image (no pixels copied).
cv::Mat expanded_view(const cv::Mat& image, Rectangle box) {
  expand_crop_box(box, image.cols, image.rows);
  return image(cv::Rect(box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1));
}

}  // namespace

cv::Mat get_cropped_image(cv::Mat image, Rectangle box) { return expanded_view(image, box).clone(); }

cv::Mat cropResizeBGR(char* buffer, int width, int height, int left, int top, int right, int bottom, int target_width,
                      int target_height, cv::Mat& out) {
  RegionResizer resizer;
  return cropResizeBGR(FrameImage(cv::Mat(height, width, CV_8UC3, buffer)), left, top, right, bottom, target_width,
                       target_height, resizer, out);
}

cv::Mat cropResizeBGR(const FrameImage& image, int left, int top, int right, int bottom, int target_width,
                      int target_height, RegionResizer& resizer, cv::Mat& out) {
  KAV_LOG("RX Debug: cropResizeCvtColorBGR w:%d, h:%d, l:%d, t:%d, r:%d, b:%d, tw:%d, th:%d", image.cols, image.rows,
          left, top, right, bottom, target_width, target_height);
  KAV_LOG("QK Debug: cropResizeCvtColorBGR called");

  // Only the rows and columns the resize weighs are read, straight from the image's source: no
  // copy, mirror or conversion of the region first.
  Rectangle box(left, top, right, bottom);
  expand_crop_box(box, image.cols, image.rows);
  const cv::Rect region(box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1);
  const FrameImage part = image.region(region);
  if (part.empty() || !part.network_input(cv::Size(target_width, target_height), resizer, out)) {
    CV_Error(cv::Error::StsBadArg, "the network input region or size does not fit the image");
  }

  KAV_LOG("QK Debug: cropResizeCvtColorBGR completed");
  return out;
}

}  // namespace kavora
