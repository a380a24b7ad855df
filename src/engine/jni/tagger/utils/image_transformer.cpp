#include "tagger/utils/image_transformer.h"

#include "image/image_utils.h"
#include "utils/kav_log.h"

cv::Mat get_expanded_image_crop(const cv::Mat& image, Rectangle box, cv::Mat& crop) {
  const FrameImage part = get_expanded_image_crop(FrameImage(image), box);
  if (part.empty()) return cv::Mat();
  // A fresh buffer: the region must outlive the frame, and crop may hold a view of anything.
  crop = part.pixels().clone();
  return crop;
}

FrameImage get_expanded_image_crop(const FrameImage& image, Rectangle box) {
  KAV_LOG("QK Debug: get_expanded_image_crop original croprect l:%d, t:%d, r:%d, b:%d, iw:%d, ih:%d", box.left, box.top,
          box.right, box.bottom, image.cols, image.rows);
  if (image.cols == 0 || image.rows == 0) return FrameImage();

  expand_crop_box(box, image.cols, image.rows);
  // A box lying outside the image leaves right < left after the expansion; fixing it keeps the
  // region inside the image instead of failing the extraction.
  validateBounds(box, image.cols, image.rows);
  KAV_LOG("QK Debug: get_expanded_image_crop corrected croprect l:%d, t:%d, r:%d, b:%d, iw:%d, ih:%d", box.left,
          box.top, box.right, box.bottom, image.cols, image.rows);

  const FrameImage part = image.region(cv::Rect(box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1));
  KAV_LOG("QK Debug: get_expanded_image_crop completed");
  return part;
}
