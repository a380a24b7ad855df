/*
 * Turns raw SSD class scores and decoded boxes into final detections. NMS_SSD::nms() checks the
 * sizes, converts the scores to probabilities in place, picks one class per prior, sorts the
 * priors into lists by class and then suppresses overlapping boxes within each list. Row i of the
 * scores and box i describe the same prior throughout, so both must cover NUM_PRIORS entries. The
 * tuning values are plain globals without locking and should not change during a call.
 */
#include "net/Nms_ssd.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "net/softmax_terms.h"
#include "utils/debug_stdout.h"
#include "utils/kav_log.h"

int NUM_PRIORS = 8190;
float CONFIDENCE_THRESHOLD = 0.3f;
float OVERLAP_THRESHOLD = 0.35f;
int TOP_BOXES = 100;

namespace {

// The class-score layer must hold NUM_PRIORS rows of at least `columns` values, or the loops below
// would read past the memory the inference library handed out.
bool scores_fit(const Tensor2D<float>& scores, int columns, const char* what) {
  if (scores.data != nullptr && scores.rows >= NUM_PRIORS && scores.cols >= columns) return true;
  KAV_LOG("QK Debug: %s: score layer of %d x %d values, expected %d rows of at least %d", what, scores.rows,
          scores.cols, NUM_PRIORS, columns);
  return false;
}

struct Candidate {
  float x1, y1, x2, y2;
  float score;
  int position;  // in the class list, which is prior order
};

// Intersection over union. Boxes (0,0,2,2) and (1,0,3,2) share an area of 2 and cover 4 + 4 - 2 =
// 6 together, which gives 0.333; that is below the default threshold of 0.35, so both would be
// kept.
float overlap(const Candidate& a, const Candidate& b) {
  const float ix1 = std::max(a.x1, b.x1);
  const float ix2 = std::min(a.x2, b.x2);
  if (ix2 < ix1) return 0.0f;
  const float iy1 = std::max(a.y1, b.y1);
  const float iy2 = std::min(a.y2, b.y2);
  if (iy2 < iy1) return 0.0f;
  const float inter = (ix2 - ix1) * (iy2 - iy1);
  const float area_a = (a.x2 - a.x1) * (a.y2 - a.y1);
  const float area_b = (b.x2 - b.x1) * (b.y2 - b.y1);
  return inter / (area_a + area_b - inter);
}

}  // namespace

Tensor2D<float> softmax(Tensor2D<float> scores, int num_classes) {
  if (num_classes < 1) return scores;
  if (!scores_fit(scores, num_classes, "softmax")) return scores;
  for (int r = 0; r < NUM_PRIORS; ++r) {
    // Rows are scores.cols apart, which may be more than num_classes; the values beyond
    // num_classes stay as they were.
    float* row = scores.data + static_cast<long>(r) * scores.cols;
    const float s = softmax_terms(row, row, num_classes, -10000.0f, [](float v) { return expf(v); });
    for (int c = 0; c < num_classes; ++c) row[c] /= s;
  }
  return scores;
}

std::vector<int> get_classification_index(Tensor2D<float> scores, int num_classes) {
  std::vector<int> indices;
  if (!scores_fit(scores, num_classes, "get_classification_index")) return indices;
  indices.reserve(NUM_PRIORS);
  // Formatting the trace costs more than the search; skip it when nobody listens.
  const bool trace = kav_debug::stdout_enabled();
  for (int r = 0; r < NUM_PRIORS; ++r) {
    const float* row = scores.data + static_cast<long>(r) * scores.cols;
    float best = 0.0f;
    // Class 0 is never a candidate and a tie goes to the lower class, because the comparison is
    // strict. A row of 0.90, 0.04, 0.06, 0, 0 yields class 2 although class 0 is higher; the
    // confidence threshold in nms() then discards it. A row with nothing positive after class 0
    // keeps -1.
    int index = -1;
    for (int c = 1; c < num_classes; ++c) {
      if (best < row[c]) {
        best = row[c];
        index = c;
      }
    }
    if (trace && best > CONFIDENCE_THRESHOLD) {
      std::ostringstream line;
      line << "max is " << best << "\n";
      kav_debug::write_stdout(line.str());
    }
    indices.push_back(index);
  }
  return indices;
}

std::vector<std::vector<float>> NMS_SSD::nms(const std::vector<SSDBox>& boxes, Tensor2D<float> conf, int num_classes) {
  std::vector<std::vector<float>> result;
  kav_debug::write_stdout("in msn \n\n");
  if (boxes.empty()) return result;

  // The classification below always looks at five classes, whatever num_classes says.
  const int classification_classes = 5;
  // Also the number of lists made below, so that each class from 1 to 4 that the classification
  // can return has a list to go into.
  const int columns = std::max(num_classes, classification_classes);
  // The loop below reads boxes[i] for each prior, so a shorter box list is refused as a whole.
  if (static_cast<long>(boxes.size()) < NUM_PRIORS) {
    KAV_LOG("QK Debug: NMS_SSD::nms: %d boxes for %d priors", static_cast<int>(boxes.size()), NUM_PRIORS);
    return result;
  }
  if (!scores_fit(conf, columns, "NMS_SSD::nms")) return result;

  // The result is ignored because the view shares its memory with conf; the classification and the
  // threshold below rely on reading probabilities there.
  softmax(conf, num_classes);
  const std::vector<int> index = get_classification_index(conf, classification_classes);

  std::vector<std::vector<Candidate>> lists(columns);
  for (int i = 0; i < NUM_PRIORS; ++i) {
    const int c = index[i];
    if (c == -1) continue;
    const float p = conf.data[static_cast<long>(i) * conf.cols + c];
    // A probability equal to the threshold still passes.
    if (p >= CONFIDENCE_THRESHOLD) {
      const SSDBox& b = boxes[i];
      lists[c].push_back({b[0], b[1], b[2], b[3], p, static_cast<int>(lists[c].size())});
    }
  }

  std::vector<Candidate> candidates;
  std::vector<char> removed;
  for (int c = 1; c < num_classes; ++c) {
    const std::vector<Candidate>& list = lists[c];
    // The clamp turns a negative TOP_BOXES into an empty range instead of an iterator before the
    // start of the list.
    const int top = std::max(0, std::min(static_cast<int>(list.size()), TOP_BOXES));
    candidates.assign(list.begin(), list.begin() + top);
    // Highest score first; of equal scores the later one in prior order leads.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
      if (a.score != b.score) return a.score > b.score;
      return a.position > b.position;
    });
    removed.assign(candidates.size(), 0);
    for (size_t k = 0; k < candidates.size(); ++k) {
      // A removed box suppresses nothing itself. If A overlaps B by 0.5, B overlaps C by 0.4 and A
      // overlaps C by 0.1, then A removes B, and C is kept.
      if (removed[k]) continue;
      const Candidate& kept = candidates[k];
      result.push_back({kept.x1, kept.y1, kept.x2, kept.y2, kept.score, static_cast<float>(c)});
      for (size_t j = k + 1; j < candidates.size(); ++j) {
        if (!removed[j] && overlap(kept, candidates[j]) >= OVERLAP_THRESHOLD) removed[j] = 1;
      }
    }
  }

  KAV_LOG("QK Debug:  nms: final_rois size=[%d]", static_cast<int>(result.size()));
  return result;
}
