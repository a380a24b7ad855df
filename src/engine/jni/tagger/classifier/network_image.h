#pragma once

#include <opencv2/core.hpp>

class NNet;

namespace network_image {

// Runs the network over the whole image, as the adapters do: the region (0, 0, columns - 1,
// rows - 1) of the image's packed pixel buffer. The network reads rows x columns x 3 bytes, so an
// image of another pixel type is refused (false) rather than read past its end, and an image
// whose rows are not packed (a region view) is packed first. An empty image still goes to the
// network, which refuses it itself. A missing network refuses everything.
bool run_whole_image(NNet* network, const cv::Mat& image);

}  // namespace network_image
