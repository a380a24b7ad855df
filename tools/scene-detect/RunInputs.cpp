/*
 * Gathers the inputs of a run into one list, either from the command line at once or picture by
 * picture from the labels, and remembers which label line each item came from.
 */
#include "RunInputs.h"

#include <cstdio>

#include "ResultPrinter.h"

namespace scene_detect {

RunInputs::RunInputs(const Options& o, const std::vector<Evaluation::Picture>& labelled) {
  if (o.eval_file.empty()) {
    list_ = collect_inputs(o.inputs, o.raw);
    return;
  }
  for (const Evaluation::Picture& p : labelled) {
    InputList one = collect_inputs({p.path}, o.raw);
    list_.items.insert(list_.items.end(), one.items.begin(), one.items.end());
    list_.errors.insert(list_.errors.end(), one.errors.begin(), one.errors.end());
    // resize fills only the new places: after 2 items, a picture adding 3 sets entries 2 to 4. The
    // pointers lead into labelled, which must outlive this object unchanged.
    item_tags_.resize(list_.items.size(), &p.tags);
  }
}

int RunInputs::report_errors(bool json) const {
  for (const InputError& e : list_.errors) {
    std::fprintf(stderr, "scene-detect: cannot read '%s': %s\n", e.path.c_str(), e.message.c_str());
    if (json) std::fputs(format_json_error(e.path, e.message).c_str(), stdout);
  }
  return static_cast<int>(list_.errors.size());
}

bool RunInputs::long_run() const {
  bool long_run = list_.items.size() > 1;
  for (const InputItem& item : list_.items) long_run = long_run || item.kind == InputKind::Video;
  return long_run;
}

}  // namespace scene_detect
