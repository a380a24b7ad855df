/*
 * Checks the image and packs its rows if needed before the network reads the raw bytes; packed
 * keeps that buffer alive during the pass.
 */
#include "tagger/classifier/network_image.h"

#include "net/NNet.h"

namespace network_image {

bool run_whole_image(NNet* network, const cv::Mat& image) {
  if (network == nullptr) return false;
  cv::Mat packed = image;
  if (!image.empty()) {
    if (image.type() != CV_8UC3) return false;
    if (!image.isContinuous()) packed = image.clone();
  }
  return network->forward_pass(packed.data, packed.cols, packed.rows, 0, 0, packed.cols - 1, packed.rows - 1);
}

}  // namespace network_image
