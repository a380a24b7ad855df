/*
 * Turns away a null network or a non-BGR image before starting a forward pass over the full image.
 */
#include "tagger/classifier/network_image.h"

#include "net/NNet.h"

namespace network_image {

bool run_whole_image(NNet* network, const FrameImage& image) {
  if (network == nullptr) return false;
  if (!image.empty() && image.type() != CV_8UC3) return false;
  return network->forward_pass(image, 0, 0, image.cols - 1, image.rows - 1);
}

}  // namespace network_image
