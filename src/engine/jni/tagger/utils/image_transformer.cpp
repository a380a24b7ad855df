#include "tagger/utils/image_transformer.h"

#include "image/image_utils.h"
#include "utils/kav_log.h"

cv::Mat get_expanded_image_crop(const cv::Mat& image, Rectangle box, cv::Mat& crop) {
  KAV_LOG("QK Debug: get_expanded_image_crop original croprect l:%d, t:%d, r:%d, b:%d, iw:%d, ih:%d", box.left, box.top,
          box.right, box.bottom, image.cols, image.rows);
  if (image.cols == 0 || image.rows == 0) return cv::Mat();

  expand_crop_box(box, image.cols, image.rows);
  // A box lying outside the image leaves right < left after the expansion; fixing it keeps the
  // region inside the image instead of failing the extraction.
  validateBounds(box, image.cols, image.rows);
  KAV_LOG("QK Debug: get_expanded_image_crop corrected croprect l:%d, t:%d, r:%d, b:%d, iw:%d, ih:%d", box.left,
          box.top, box.right, box.bottom, image.cols, image.rows);

  // A fresh buffer: the region must outlive the frame, and crop may hold a view of anything.
  crop = image(cv::Rect(box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1)).clone();
  KAV_LOG("QK Debug: get_expanded_image_crop completed");
  return crop;
}
