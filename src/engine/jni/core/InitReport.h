#pragma once

#include <mutex>

namespace iudl {

// One initialization's report to the application: given once, and never before the tagger it
// announces is in place (the networks may finish before the factory call has returned).
class InitReport {
 public:
  // True for the first report of the initialization; every later one is dropped.
  bool claim();
  // The factory call has returned, with a tagger or without. True, with its result, when the
  // networks reported before and their report is to be delivered now.
  bool tagger_stored(bool have_tagger, bool& early_result);
  // The networks have reported. True when the report is to be delivered now; one that comes
  // before the tagger is stored is kept for tagger_stored.
  bool networks_reported(bool ok);

 private:
  std::mutex mutex_;
  bool reported_ = false;
  bool tagger_stored_ = false;
  bool has_early_result_ = false;
  bool early_result_ = false;
};

}  // namespace iudl
