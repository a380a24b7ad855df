/*
 * Delivers the frames of a picture, a video or a raw dump in the buffer layout the detector is
 * given. open must succeed first: it picks the kind, checks the input and sets the expected count,
 * and next then switches on the same kind until done_ is set. Pictures and videos are decoded to
 * BGR and converted, while raw buffers are read as they are and at most have their range adjusted.
 * Videos and dumps advance by every_, which must be at least 1 because the counts are divided by
 * it.
 */
#include "FrameSource.h"

#include <filesystem>
#include <system_error>

#include <opencv2/imgcodecs.hpp>

#include "CameraBuffer.h"
#include "EnumNames.h"

namespace scene_detect {

bool FrameSource::open(const InputItem& item, const Options& options, std::string& error) {
  kind_ = item.kind;
  format_ = options.format;
  range_ = options.range;
  every_ = options.every;
  path_ = item.path;
  done_ = false;
  switch (kind_) {
    case InputKind::Image: {
      // An undecodable file gives an empty picture and some faults throw; both end in the same
      // message below.
      try {
        picture_ = cv::imread(item.path, cv::IMREAD_COLOR);
      } catch (const cv::Exception&) {
        picture_.release();
      }
      if (picture_.empty()) {
        error = "not a picture OpenCV can decode";
        return false;
      }
      // These layouts share one chroma pair among 2x2 pixels, so a side of one pixel has no
      // chroma.
      if ((format_ == iudl::NV21 || format_ == iudl::NV12) && (picture_.cols < 2 || picture_.rows < 2)) {
        error = "too small for the " + std::string(format_name(format_)) + " layout";
        return false;
      }
      expected_ = 1;
      return true;
    }
    case InputKind::Video: {
      if (!video_.open(item.path) || !video_.isOpened()) {
        error = "not a video OpenCV can open";
        return false;
      }
      const double count = video_.get(cv::CAP_PROP_FRAME_COUNT);
      // Rounded up because frame 0 is always wanted: 10 frames with every_ 3 give (10 + 2) / 3 =
      // 4, namely 0, 3, 6 and 9. A count of 0 or less means unknown.
      expected_ = count > 0 ? static_cast<long>((count + every_ - 1) / every_) : 0;
      video_index_ = 0;
      return true;
    }
    case InputKind::Raw: {
      raw_width_ = options.raw_width;
      raw_height_ = options.raw_height;
      raw_bytes_ = CameraBuffer::frame_bytes(raw_width_, raw_height_, format_);
      std::error_code ec;
      const auto size = std::filesystem::file_size(item.path, ec);
      if (ec) {
        error = ec.message();
        return false;
      }
      // The test for 0 comes first, as it keeps the remainder from dividing by zero.
      if (raw_bytes_ == 0 || size == 0 || size % raw_bytes_ != 0) {
        error = "holds " + std::to_string(size) + " bytes, not a whole number of " + std::to_string(raw_width_) + "x" +
                std::to_string(raw_height_) + " " + format_name(format_) + " frames of " + std::to_string(raw_bytes_) +
                " bytes";
        return false;
      }
      raw_.open(item.path, std::ios::binary);
      if (!raw_) {
        error = "cannot be opened";
        return false;
      }
      raw_frames_ = static_cast<long>(size / raw_bytes_);
      expected_ = (raw_frames_ + every_ - 1) / every_;
      raw_index_ = 0;
      return true;
    }
  }
  return false;
}

bool FrameSource::next(Frame& frame, std::string& error) {
  // Cleared on each call, so that false with an empty message means the plain end.
  error.clear();
  if (done_) return false;
  switch (kind_) {
    case InputKind::Image: {
      done_ = true;
      frame.index = 0;
      frame.format = format_;
      frame.buffer = CameraBuffer::from_bgr(picture_, format_, frame.width, frame.height);
      picture_.release();
      return true;
    }
    case InputKind::Video: {
      cv::Mat bgr;
      bool ok = false;
      try {
        ok = video_.read(bgr);
      } catch (const cv::Exception& e) {
        error = std::string("decoding stopped: ") + e.what();
      }
      if (!ok || bgr.empty()) {
        done_ = true;
        return false;
      }
      frame.index = static_cast<int>(video_index_);
      frame.format = format_;
      frame.buffer = CameraBuffer::from_bgr(bgr, format_, frame.width, frame.height);
      // Skip to the next frame wanted; grab() does not decode the skipped ones.
      for (int i = 1; i < every_; ++i) {
        if (!video_.grab()) {
          // The frame already converted is still delivered; only the next call reports the end.
          done_ = true;
          break;
        }
      }
      // Counts in frames of the video, not in frames delivered, so the indices with every_ 3 run
      // 0, 3, 6.
      video_index_ += every_;
      return true;
    }
    case InputKind::Raw: {
      if (raw_index_ >= raw_frames_) {
        done_ = true;
        return false;
      }
      raw_.seekg(static_cast<std::streamoff>(raw_index_) * static_cast<std::streamoff>(raw_bytes_));
      frame.buffer.resize(raw_bytes_);
      raw_.read(frame.buffer.data(), static_cast<std::streamsize>(raw_bytes_));
      // open found the size to be a whole number of frames, so a short read means the file changed
      // or could not be read.
      if (raw_.gcount() != static_cast<std::streamsize>(raw_bytes_)) {
        error = "ended early while reading frame " + std::to_string(raw_index_);
        done_ = true;
        return false;
      }
      frame.index = static_cast<int>(raw_index_);
      raw_index_ += every_;
      frame.width = raw_width_;
      frame.height = raw_height_;
      frame.format = format_;
      const CameraBuffer::Range decoded = CameraBuffer::detector_range(format_);
      // Only raw YUV buffers can come in another range than the detector decodes; they are
      // converted in place.
      if ((format_ == iudl::NV21 || format_ == iudl::NV12) && range_ != decoded) {
        CameraBuffer::convert_range(frame.buffer.data(), raw_width_, raw_height_, range_, decoded);
      }
      return true;
    }
  }
  return false;
}

}  // namespace scene_detect
