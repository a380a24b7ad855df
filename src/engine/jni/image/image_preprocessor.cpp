#include "image/image_preprocessor.h"

#include <opencv2/imgproc.hpp>

#include "image/image_utils.h"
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
  KAV_LOG("RX Debug: cropResizeCvtColorBGR w:%d, h:%d, l:%d, t:%d, r:%d, b:%d, tw:%d, th:%d", width, height, left, top,
          right, bottom, target_width, target_height);
  KAV_LOG("QK Debug: cropResizeCvtColorBGR called");

  // The resize reads the region in place: a deep copy of it first (a whole frame for the scene
  // networks, several times per frame) would give the same pixels at the cost of a frame-sized
  // allocation and copy per network run.
  const cv::Mat view(height, width, CV_8UC3, buffer);
  const cv::Mat crop = expanded_view(view, Rectangle(left, top, right, bottom));
  cv::Mat resized;
  cv::resize(crop, resized, cv::Size(target_width, target_height), 0, 0, cv::INTER_LINEAR);
  resized.convertTo(out, CV_32F, 1, 0);

  KAV_LOG("QK Debug: cropResizeCvtColorBGR completed");
  return out;
}

}  // namespace kavora
