#pragma once

#include <memory>
#include <opencv2/core.hpp>

#include <utility>
#include <vector>
#include "image/frame_image.h"

#include "tagger/classifier/decorator/decorator_utils.h"

// When the frame's top class is one of verified_classes, classifies the upper part of the frame
// instead and answers those scores; over either decorator base (ClassifierDecorator or
// ClassifierDecorator_with_textinvalid).
template <class Decorator>
class ClassifierWithVerifiedTopCropOver : public Decorator {
 public:
  // log_file_ is the base name the crop's log lines carry: each class's own source file.
  ClassifierWithVerifiedTopCropOver(std::shared_ptr<typename Decorator::Wrapped> wrapped_,
                                    std::vector<int> verified_classes_, const char* log_file_)
      : Decorator(std::move(wrapped_)), verified_classes(std::move(verified_classes_)), log_file(log_file_) {}

  std::vector<float> classify(FrameImage image) override {
    std::vector<float> scores = Decorator::classify(image);
    if (!decorator_utils::top_class_is_verified(scores, verified_classes)) return scores;
    // The crop's scores replace the frame's: the listed classes are trusted only from the upper part.
    return Decorator::classify(decorator_utils::top_cropped(image, log_file));
  }

  // The crop's pixels, as a new image.
  cv::Mat get_top_cropped(const cv::Mat& image) {
    return decorator_utils::top_cropped(FrameImage(image), log_file).pixels().clone();
  }

 protected:
  std::vector<int> verified_classes;
  // Shares of the width and height cut away on the left, top, right and bottom.
  float crop_margins[4] = {0.1f, 0.0f, 0.1f, 0.35f};

 private:
  const char* log_file;
};
