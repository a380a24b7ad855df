// The decoders of every detector layout fed directly, at shapes and sizes an input chooses: the
// anchor-free decoder (grids of any input size, any class count and thresholds) with its suppression
// checked against the all-pairs reference, the suppression alone on boxes an input writes, the SSD
// box decoding and suppression (any prior count, tuning and score layer), and the conversion of
// detection rows and decoded rows into entities. A whole detector adds nothing here but its cost:
// what comes out of the decoders is fed through the pipeline by the network_outputs target.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sanitizer/asan_interface.h>

#include "common/FuzzInput.h"
#include "common/fuzz_support.h"
#include "common/repeat_fill.h"
#include "net/DecodeBoxesSSD.h"
#include "net/Decoder_ridediri.h"
#include "net/Nms_ssd.h"
#include "net/ObjectDetector_utils.h"
#include "net/ssd_priors.h"

namespace {

// A pattern of values the layer repeats: raw floats (NaN, infinities, huge values), logits, values
// in 0..1, small integers (class ids), in that order of the mode's low bits.
std::vector<float> read_values(FuzzInput& in, std::uint8_t mode, std::size_t count) {
  std::vector<float> values;
  values.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    switch (mode & 3) {
      case 0:
        values.push_back(in.f32());
        break;
      case 1:
        values.push_back((static_cast<float>(in.u8()) - 128.0f) / 16.0f);
        break;
      case 2:
        values.push_back(static_cast<float>(in.u8()) / 255.0f);
        break;
      default:
        values.push_back(static_cast<float>(static_cast<std::int8_t>(in.u8())));
        break;
    }
  }
  return values;
}

// A layer's memory, kept across inputs: fresh blocks of a few hundred kilobytes per input cost more
// in page faults under the sanitizers than the decoders' work on them. What lies past the layer is
// poisoned, so a read past what its shape says is still a sanitizer report.
class LayerBuffer {
 public:
  // Exactly rows x cols values (none when either is not positive) repeating the pattern (zeros when
  // it is empty).
  float* fill(int rows, int cols, const std::vector<float>& pattern) {
    size_ = rows > 0 && cols > 0 ? static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols) : 0;
    if (size_ > capacity_) {
      ASAN_UNPOISON_MEMORY_REGION(data_.get(), capacity_ * sizeof(float));
      capacity_ = size_;
      data_.reset(new float[capacity_]);
    }
    ASAN_UNPOISON_MEMORY_REGION(data_.get(), size_ * sizeof(float));
    ASAN_POISON_MEMORY_REGION(data_.get() + size_, (capacity_ - size_) * sizeof(float));
    if (pattern.empty()) {
      if (size_ > 0) std::memset(data_.get(), 0, size_ * sizeof(float));
    } else {
      sd_fuzz::repeat_fill(data_.get(), size_, pattern.data(), pattern.size());
    }
    return size_ == 0 ? nullptr : data_.get();
  }
  std::size_t size() const { return size_; }

 private:
  std::unique_ptr<float[]> data_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

LayerBuffer& buffer(int which) {
  static LayerBuffer buffers[2];
  return buffers[which];
}

float pick_threshold(FuzzInput& in, float usual) {
  const std::uint8_t sel = in.u8();
  static const float special[] = {0.0f, 1.0f, -0.5f, 2.0f, 1e-30f, INFINITY, -INFINITY, NAN};
  if (sel < 64) return usual;
  if (sel < 192) return static_cast<float>(sel - 64) / 127.0f;
  if (sel < 248) return in.f32();
  return special[sel % 8];
}

bool same_bits(const BoxInfo& a, const BoxInfo& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void check_same(const std::vector<BoxInfo>& fast, const std::vector<BoxInfo>& reference) {
  if (fast.size() != reference.size()) sd_fuzz::fail("suppression kept another number of boxes than the reference");
  for (std::size_t i = 0; i < fast.size(); ++i) {
    if (!same_bits(fast[i], reference[i])) sd_fuzz::fail("suppression kept other boxes than the reference");
  }
}

// Grids of up to 96 x 96 input pixels: a few hundred points at most, so that the all-pairs
// reference stays cheap; the decoder's code is the same at the detector's 416 x 416.
void anchor_free(FuzzInput& in) {
  const int width = in.u8() % 97;
  const int height = in.u8() % 97;
  const int classes = static_cast<int>(in.u8() % 10) - 1;
  const float score_threshold = pick_threshold(in, 0.3f);
  const float nms_threshold = pick_threshold(in, 0.4f);
  std::vector<std::string> labels = {"object", "person", "head", "text", "text_invalid"};
  RidedIriDecoder decoder;
  decoder.setdetectorparams({width, height}, classes, labels, score_threshold, nms_threshold);

  const int points = static_cast<int>(decoder.center_priors.size());
  const int natural_cols = (classes > 0 ? classes : 0) + 4 * (decoder.max_distance_bin + 1);
  int rows = points;
  int cols = natural_cols;
  const std::uint8_t shape = in.u8();
  switch (shape & 3) {
    case 1:  // one row short
      rows = points - 1;
      break;
    case 2:  // wider rows
      cols = natural_cols + 1 + in.u8() % 8;
      break;
    case 3:  // any
      rows = in.u8();
      cols = in.u8() % 64;
      break;
    default:
      break;
  }
  Tensor2D<float> feats(buffer(0).fill(rows, cols, read_values(in, shape >> 2, in.u8())), false, rows, cols);

  const std::vector<std::vector<float>> decoded = decoder.decode(feats);

  std::vector<std::vector<BoxInfo>> fast(classes > 0 ? classes : 0);
  decoder.decode_infer(feats, decoder.center_priors, score_threshold, fast);
  std::vector<std::vector<BoxInfo>> reference = fast;
  std::size_t kept = 0;
  for (int c = 0; c < classes; ++c) {
    for (const BoxInfo& b : fast[c]) {
      if (b.label != c) sd_fuzz::fail("a box in another class's list");
      if (!(b.score > score_threshold && b.score <= 1.0f)) sd_fuzz::fail("a box scored outside (threshold, 1]");
    }
    RidedIriDecoder::nms(fast[c], nms_threshold);
    RidedIriDecoder::nms_all_pairs(reference[c], nms_threshold);
    check_same(fast[c], reference[c]);
    kept += fast[c].size();
  }
  if (decoded.size() != kept) sd_fuzz::fail("decode kept another number of boxes than its own steps");
  std::size_t row = 0;
  for (int c = 0; c < classes; ++c) {
    for (const BoxInfo& b : fast[c]) {
      const std::vector<float>& d = decoded[row++];
      const float expected[6] = {b.x1 / static_cast<float>(width),
                                 b.y1 / static_cast<float>(height),
                                 b.x2 / static_cast<float>(width),
                                 b.y2 / static_cast<float>(height),
                                 b.score,
                                 static_cast<float>(b.label)};
      if (d.size() != 6 || std::memcmp(d.data(), expected, sizeof expected) != 0) {
        sd_fuzz::fail("decode gave another row than its own steps");
      }
    }
  }
}

// Boxes written by the input: raw corners (NaN, infinities, inverted boxes) or corners and sizes
// on a small grid, so that many touch, repeat and overlap just at the threshold.
void suppression(FuzzInput& in) {
  const std::uint8_t mode = in.u8();
  const int count = in.u8();
  const float threshold = pick_threshold(in, 0.4f);
  const std::vector<float> pattern = read_values(in, mode, 1 + in.u8());
  std::size_t next = 0;
  auto value = [&] {
    const float v = pattern[next];
    next = next + 1 == pattern.size() ? 0 : next + 1;
    return v;
  };
  const bool corners = (mode & 0x40) != 0;
  std::vector<BoxInfo> boxes;
  for (int i = 0; i < count; ++i) {
    BoxInfo b;
    b.x1 = value() * 8.0f;
    b.y1 = value() * 8.0f;
    b.x2 = corners ? value() * 8.0f : b.x1 + std::fabs(value()) * 16.0f;
    b.y2 = corners ? value() * 8.0f : b.y1 + std::fabs(value()) * 16.0f;
    b.score = value();
    b.label = 0;
    boxes.push_back(b);
  }
  std::vector<BoxInfo> reference = boxes;
  RidedIriDecoder::nms(boxes, threshold);
  RidedIriDecoder::nms_all_pairs(reference, threshold);
  check_same(boxes, reference);
}

// The SSD tuning is global; every input sets what it chooses and puts the shipped values back.
struct SsdTuning {
  int priors = NUM_PRIORS;
  float confidence = CONFIDENCE_THRESHOLD;
  float overlap = OVERLAP_THRESHOLD;
  int top = TOP_BOXES;
  ~SsdTuning() {
    NUM_PRIORS = priors;
    CONFIDENCE_THRESHOLD = confidence;
    OVERLAP_THRESHOLD = overlap;
    TOP_BOXES = top;
  }
};

int pick_rows(FuzzInput& in) {
  const std::uint8_t sel = in.u8();
  if (sel < 192) return SSD_PRIOR_COUNT;
  if (sel < 224) return SSD_PRIOR_COUNT - 1 - sel % 8;
  return sel % 16;
}

void ssd(FuzzInput& in) {
  const SsdTuning shipped;
  // Softmax and classification run over NUM_PRIORS rows: mostly a few hundred, sometimes all, and
  // sometimes more than a layer holds. Never fewer than none: the count is a size to the code that
  // reads it, and nothing in the library sets it at all.
  const std::uint8_t priors = in.u8();
  NUM_PRIORS = priors < 224 ? priors * 2 : (priors < 248 ? SSD_PRIOR_COUNT : static_cast<int>(in.u16() % 8300));
  CONFIDENCE_THRESHOLD = pick_threshold(in, shipped.confidence);
  OVERLAP_THRESHOLD = pick_threshold(in, shipped.overlap);
  const std::uint8_t top = in.u8();
  TOP_BOXES = top < 128 ? shipped.top : static_cast<int>(top % 16) - 1;
  const std::uint8_t class_sel = in.u8();
  const int classes = class_sel < 128 ? 5 : static_cast<int>(class_sel % 9) - 1;

  const int loc_rows = pick_rows(in);
  const int loc_cols = in.u8() < 224 ? 4 : static_cast<int>(in.u8() % 8);
  const std::uint8_t loc_mode = in.u8();
  float* loc = buffer(0).fill(loc_rows, loc_cols, read_values(in, loc_mode, in.u8()));
  const int conf_rows = pick_rows(in);
  const int conf_cols = in.u8() < 224 ? 5 : static_cast<int>(in.u8() % 10);
  const std::uint8_t conf_mode = in.u8();
  float* conf = buffer(1).fill(conf_rows, conf_cols, read_values(in, conf_mode, in.u8()));

  const std::vector<SSDBox> boxes = DecodeBoxesSSD::decode(Tensor2D<float>(loc, false, loc_rows, loc_cols));
  if (!boxes.empty() && boxes.size() != static_cast<std::size_t>(SSD_PRIOR_COUNT)) {
    sd_fuzz::fail("SSD decoding gave neither no box nor one per prior");
  }
  const std::vector<std::vector<float>> kept =
      NMS_SSD::nms(boxes, Tensor2D<float>(conf, false, conf_rows, conf_cols), classes);
  std::vector<int> per_class(classes > 0 ? classes : 0, 0);
  for (const std::vector<float>& r : kept) {
    if (r.size() != 6) sd_fuzz::fail("an SSD detection without six values");
    const int c = static_cast<int>(r[5]);
    if (c < 1 || c >= classes) sd_fuzz::fail("an SSD detection of a class outside 1 .. classes - 1");
    if (!(r[4] >= CONFIDENCE_THRESHOLD) && !std::isnan(CONFIDENCE_THRESHOLD)) {
      sd_fuzz::fail("an SSD detection below the confidence threshold");
    }
    if (++per_class[c] > TOP_BOXES) sd_fuzz::fail("more SSD detections of a class than the top boxes");
  }
}

int pick_side(FuzzInput& in) {
  const std::uint8_t sel = in.u8();
  if (sel < 240) return 1 + in.u16() % 4096;
  return static_cast<int>(sel % 4) - 1;  // -1 .. 2
}

void check_inside(const std::vector<Entity>& entities, int width, int height) {
  for (const Entity& e : entities) {
    const Rectangle& b = e.box;
    if (width >= 0 && height >= 0 &&
        (b.left < 0 || b.top < 0 || b.right > width || b.bottom > height || b.right < 0 || b.bottom < 0)) {
      sd_fuzz::fail("a converted box outside its region");
    }
  }
}

// Detection-output rows (image id, class, score, corners) and decoded rows (corners, score, class)
// of any length into entities of a region of any size.
void conversion(FuzzInput& in) {
  const int width = pick_side(in);
  const int height = pick_side(in);
  const std::uint8_t shape = in.u8();
  const int rows = shape & 0x80 ? in.u8() : 1 + shape % 8;
  const int cols = shape & 0x40 ? static_cast<int>(in.u8() % 12) : 7;
  const std::uint8_t mode = in.u8();
  float* values = buffer(0).fill(rows, cols, read_values(in, mode, in.u8()));
  const std::size_t count = buffer(0).size();
  Tensor3D<float> table{values, 1, rows, cols};
  check_inside(convert_tensor_3d_to_entities(table, width, height), width, height);

  std::vector<std::vector<float>> decoded;
  const std::size_t per_row = shape & 0x20 ? in.u8() % 9 : 6;
  for (std::size_t start = 0; start + per_row <= count && per_row > 0; start += per_row) {
    decoded.emplace_back(values + start, values + start + per_row);
  }
  check_inside(convert_vector_2d_to_entities(decoded, width, height), width, height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (sd_fuzz::quiet_engine_log(), true);
  (void)quiet;
  FuzzInput in(data, size);
  switch (in.u8() % 4) {
    case 0:
      anchor_free(in);
      break;
    case 1:
      suppression(in);
      break;
    case 2:
      ssd(in);
      break;
    default:
      conversion(in);
      break;
  }
  return 0;
}
