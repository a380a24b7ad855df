#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/log_capture.h"
#include "taxonomy/data/data_factory.h"

namespace sd_test {

// Every taxonomy document the factory hands out, labelled: those of the tagger versions 2 to 10
// that have one, and the verifier's. (A test using it links the taxonomy component.)
inline std::vector<std::pair<std::string, nlohmann::json>> every_taxonomy_document() {
  std::vector<std::pair<std::string, nlohmann::json>> docs;
  for (int v = iudl::V2; v <= iudl::V8; ++v) {
    LogCapture quiet;  // the version without a document logs that
    nlohmann::json d = DataFactory::get_data(static_cast<iudl::Version>(v));
    if (d.is_object()) docs.emplace_back("version " + std::to_string(v), std::move(d));
  }
  docs.emplace_back("verifier", DataFactory::get_data(iudl::V8, iudl::CH));
  return docs;
}

// A hand-made document with the quirks that precomputed answers must follow: the display name A
// given twice (the lookups by name answer with its last row, and the baseline rows naming it join
// that row's list), a baseline id past the rows (4), a display_tag no display row has ("Nowhere"),
// and an "Others" tag, which scores by its strongest class alone.
inline nlohmann::json twice_named_document() {
  return nlohmann::json::parse(R"({
    "display": [
      {"tag_name": "A", "tag_id": 0, "threshold": 0.4, "type": "FG", "cluster": "A", "priority_index": 1},
      {"tag_name": "Others", "tag_id": 1, "threshold": 0.5, "type": "BG"},
      {"tag_name": "A", "tag_id": 2, "threshold": 0.2, "type": "BG", "cluster": "Z", "priority_index": 3}
    ],
    "baseline": [
      {"tag_name": "a0", "tag_id": 4, "suppress_th": 0.25, "display_tag": "A"},
      {"tag_name": "a1", "tag_id": 0, "suppress_th": 0.5, "display_tag": "Others", "add_display_tags": ["A"]},
      {"tag_name": "a2", "tag_id": 1, "suppress_th": 0, "display_tag": "Nowhere", "add_display_tags": ["Others"]}
    ]
  })");
}

}  // namespace sd_test
