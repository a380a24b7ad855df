#pragma once

#include <opencv2/core.hpp>

// Left and right exchanged in packed 3-byte pixels: the same bytes as cv::flip around the vertical
// axis, moved with vector permutes where the processor has them (the generic flip moves 8-bit
// three-channel pixels one at a time).

// dst pixel i = src pixel n - 1 - i, for n pixels; src and dst do not overlap.
void mirror_bgr_pixels(const unsigned char* src, unsigned char* dst, int n);

// The mirror image of an 8-bit three-channel image into dst (reallocated unless it already has the
// size and type). Other images go through cv::flip.
void mirror_bgr(const cv::Mat& src, cv::Mat& dst);
