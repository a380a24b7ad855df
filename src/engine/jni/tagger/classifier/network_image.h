#pragma once

#include <opencv2/core.hpp>

#include "image/frame_image.h"

class NNet;

namespace network_image {

// Runs the network over the whole image, as the adapters do: the region (0, 0, columns - 1,
// rows - 1), its input resized straight from the image's source. An image of another pixel type
// than 8-bit BGR is refused (false). An empty image still goes to the network, which refuses it
// itself. A missing network refuses everything.
bool run_whole_image(NNet* network, const FrameImage& image);

}  // namespace network_image
