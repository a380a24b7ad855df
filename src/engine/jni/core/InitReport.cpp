#include "InitReport.h"

namespace iudl {

bool InitReport::claim() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (reported_) return false;
  reported_ = true;
  return true;
}

bool InitReport::tagger_stored(bool have_tagger, bool& early_result) {
  std::lock_guard<std::mutex> lock(mutex_);
  tagger_stored_ = true;
  if (!have_tagger || !has_early_result_ || reported_) return false;
  reported_ = true;
  early_result = early_result_;
  return true;
}

bool InitReport::networks_reported(bool ok) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (reported_) return false;
  if (!tagger_stored_) {
    // Too early: the application could not run a frame yet.
    if (!has_early_result_) {
      has_early_result_ = true;
      early_result_ = ok;
    }
    return false;
  }
  reported_ = true;
  return true;
}

}  // namespace iudl
