#include "tagger/classifier/decorator/classifier_with_compare_feature.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "model_info/sys_utils.h"
#include "utils/kav_log.h"

namespace {

// Scores count as unchanged when their cosine similarity to the stored ones is above this many
// hundredths, unless a developer override is set.
constexpr int kDefaultDistanceThreshold = 60;

// Over the entries both vectors have: a failed classification can give a shorter vector.
double cosine_similarity(const std::vector<float>& a, const std::vector<float>& b) {
  float dot = 0.0f;
  float na = 0.0f;
  float nb = 0.0f;
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    dot += a[i] * b[i];
    na += a[i] * a[i];
    nb += b[i] * b[i];
  }
  float norm = std::sqrt(na) * std::sqrt(nb);
  if (static_cast<double>(norm) < 1e-5) norm = 1e-5f;
  const float similarity = dot / norm;
  return static_cast<double>(similarity);
}

}  // namespace

ClassifierWithCompareFeature::ClassifierWithCompareFeature(std::shared_ptr<IClassifier> wrapped_)
    : ClassifierDecorator(std::move(wrapped_)) {}

std::vector<float> ClassifierWithCompareFeature::classify(FrameImage image) {
  KAV_LOG("Brell Debug: ClassifierWithCompareFeature classify");
  std::vector<float> scores = ClassifierDecorator::classify(image);
  return check_prev_featuremap(std::move(scores));
}

std::vector<float> ClassifierWithCompareFeature::check_prev_featuremap(std::vector<float> scores) {
  std::vector<float> result = std::move(scores);
  if (!previous_scores.empty()) {
    const double similarity = cosine_similarity(previous_scores, result);
    KAV_LOG("Brell Debug: cosine_similarity %f", similarity);
    int th = get_custom_adb_int_val("vendor.distance_th");
    if (th == 0) th = kDefaultDistanceThreshold;
    if (static_cast<double>(static_cast<float>(th)) / 100.0 < similarity) {
      // Still the same scene: keep answering the scores of the frame that started it.
      result = previous_scores;
      KAV_LOG("Brell Debug: cosine_similar!! Pass");
    }
  }
  previous_scores = result;
  return result;
}
