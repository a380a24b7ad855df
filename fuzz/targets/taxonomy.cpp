// Random edits of an embedded taxonomy document through the taxonomy store. A document the store
// cannot take must fail with the JSON library's error, which the detector core turns into a failed
// initialization (checked through the facade); a document it takes must answer every lookup,
// including ids and names it does not hold.
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/FuzzInput.h"
#include "common/fuzz_support.h"
#include "core/SceneDetectorImpl.h"
#include "iudl/SceneDetector.h"
#include "tagger/base_tagger.h"
#include "tagger/tag_mapper/DefaultMapper.h"
#include "tagger/tag_mapper/SuppressionConstrainedMapper.h"
#include "tagger/tag_mapper/UnsuppressedMapper.h"
#include "taxonomy/data/data_factory.h"
#include "taxonomy/data_handler.h"

namespace {

using Json = nlohmann::json;

Json parse_document(int which) {
  switch (which) {
    case 0:
      return get_json_str_v2();
    case 1:
      return get_json_str_v3();
    case 2:
      return get_json_str_v4();
    case 3:
      return get_json_str_v5();
    case 4:
      return get_json_str_v5_video();
    case 5:
      return get_json_str_v6();
    case 6:
      return get_json_str_v7();
    case 7:
      return get_json_str_v8();
    default:
      return get_json_str_verifier();
  }
}

// Parsed once: each input edits its own copy.
const Json& document(int which) {
  static const std::vector<Json> documents = [] {
    std::vector<Json> v;
    for (int i = 0; i < 9; ++i) v.push_back(parse_document(i));
    return v;
  }();
  return documents[static_cast<std::size_t>(which)];
}

// The store's work grows with the rows of a document while its code runs the same for every row, and
// a whole document (over a thousand baseline rows) costs more than everything else an input does. So
// an input edits a window of up to 32 consecutive baseline rows beside every display row (the names
// the rows and the mappers refer to).
Json working_copy(const Json& whole, FuzzInput& in) {
  const std::size_t count = 1 + in.u8() % 32;
  if (!whole.is_object()) return whole;
  Json doc = Json::object();
  for (auto it = whole.begin(); it != whole.end(); ++it) {
    if (it.key() != "baseline" || !it->is_array() || it->empty()) {
      doc[it.key()] = *it;
      continue;
    }
    const std::size_t rows = it->size();
    const std::size_t first = in.below(static_cast<std::uint32_t>(rows));
    Json window = Json::array();
    for (std::size_t i = first; i < rows && i < first + count; ++i) window.push_back((*it)[i]);
    doc[it.key()] = std::move(window);
  }
  return doc;
}

// The documents are JSON text: no NaN or infinity can appear in them, and a number stands for a
// count, an id, a priority or a threshold. Values stay within what such text would carry.
float document_number(FuzzInput& in) {
  const float v = in.f32();
  if (!std::isfinite(v)) return 0.5f;
  return std::fmax(-1.0e6f, std::fmin(1.0e6f, v));
}

Json random_value(FuzzInput& in) {
  switch (in.u8() % 9) {
    case 0:
      return nullptr;
    case 1:
      return in.flag();
    case 2:
      return in.i32();
    case 3:
      return document_number(in);
    case 4:
      return in.bytes(in.u8() % 16);
    case 5:
      return Json::array();
    case 6:
      return Json::object();
    case 7:
      return Json::array({in.i32(), in.bytes(4)});
    default:
      return -1;
  }
}

// Walks down from the root by input-chosen steps and changes the node reached.
void edit(Json& root, FuzzInput& in) {
  Json* parent = nullptr;
  Json* node = &root;
  std::string key;
  std::size_t index = 0;
  const int depth = in.u8() % 5;
  for (int i = 0; i < depth; ++i) {
    if (node->is_object() && !node->empty()) {
      auto it = node->begin();
      std::advance(it, in.below(static_cast<std::uint32_t>(node->size())));
      parent = node;
      key = it.key();
      node = &it.value();
    } else if (node->is_array() && !node->empty()) {
      parent = node;
      index = in.below(static_cast<std::uint32_t>(node->size()));
      node = &(*node)[index];
    } else {
      break;
    }
  }
  switch (in.u8() % 5) {
    case 0:
    case 1:
      *node = random_value(in);
      break;
    case 2:  // remove it from its parent
      if (parent != nullptr && parent->is_object())
        parent->erase(key);
      else if (parent != nullptr && parent->is_array())
        parent->erase(index);
      break;
    case 3:  // duplicate an array entry (names and ids appear twice)
      if (parent != nullptr && parent->is_array()) parent->push_back(*node);
      break;
    default:  // a member added beside the others
      if (node->is_object())
        (*node)[in.bytes(in.u8() % 12)] = random_value(in);
      else if (node->is_array())
        node->push_back(random_value(in));
      break;
  }
}

void query_everything(const std::shared_ptr<DataHandler>& shared, FuzzInput& in) {
  const DataHandler& store = *shared;
  const int base = store.getBaseCount();
  const int display = store.getDisplayCount();
  const int ids[] = {-1, 0, base - 1, base, display - 1, display, static_cast<int>(in.i32())};
  for (int id : ids) {
    const std::string b = store.getBaseTag(id);
    const std::string t = store.getDisplayTag(id);
    (void)store.getBaseIdsFromDisplay(id);
    (void)store.getDisplayIdFromBase(id);
    (void)store.getDisplayTagFromBase(id);
    (void)store.getDisplayThreshold(id);
    (void)store.getDisplayClusterTag(id);
    (void)store.getDisplayTagPriority(id);
    for (const std::string& name : {b, t, in.bytes(8)}) {
      (void)store.getBaseId(name);
      (void)store.getDisplayId(name);
      (void)store.getBaseIdsFromDisplay(name);
      (void)store.getDisplayIdFromBase(name);
      (void)store.getDisplayTagFromBase(name);
      (void)store.getDisplayThreshold(name);
      (void)store.isForegroundCategory(name);
      (void)store.getDisplayClusterTag(name);
      (void)store.getDisplayTagPriority(name);
    }
  }
  // Score vectors of the right length and of others, with values the networks may produce.
  const int lengths[] = {base, base > 0 ? base - 1 : 0, base + 3, 0};
  for (int n : lengths) {
    std::vector<float> probs(static_cast<std::size_t>(n));
    for (float& p : probs) p = static_cast<float>(in.u8()) / 255.0f;
    std::vector<float> copy = probs;
    store.suppressBaseProbs(copy);
    (void)DefaultMapper(shared).map(probs);
    (void)SuppressionConstrainedMapper(shared).map(probs);
    (void)UnsuppressedMapper(shared).map(probs);
  }
}

struct Fixture {
  iudl::SceneDetector detector;
  std::shared_ptr<Json> pending;  // the document the next initialization builds its store from
  Fixture() {
    sd_fuzz::quiet_engine_log();
    using Impl = iudl::SceneDetector::SceneDetectorImpl;
    detector.impl()->set_tagger_factory_maker([this] {
      return Impl::GetTagger([this](std::shared_ptr<Config>, Impl::Completion done) -> std::shared_ptr<BaseTagger> {
        auto store = std::make_shared<DataHandler>(*pending);
        if (done) done(false);  // never reached for the documents this is used with
        return nullptr;
      });
    });
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fixture& f = fixture();
  FuzzInput in(data, size);
  Json doc = working_copy(document(in.u8() % 9), in);
  const int edits = 1 + in.u8() % 8;
  for (int i = 0; i < edits; ++i) edit(doc, in);

  std::shared_ptr<DataHandler> store;
  bool type_error = false;
  try {
    store = std::make_shared<DataHandler>(doc);
  } catch (const nlohmann::json::exception&) {
    type_error = true;
  }
  if (store) {
    query_everything(store, in);
    return 0;
  }
  if (!type_error) sd_fuzz::fail("store neither built nor refused");

  // The same document where an initialization builds its store: refused, reported as failure.
  f.pending = std::make_shared<Json>(doc);
  const int seen = sd_fuzz::init_reports();
  if (f.detector.initialize(&sd_fuzz::record_init, "/nonexistent/models/", iudl::OVX) != 1) {
    sd_fuzz::fail("initialize refused");
  }
  bool ok = true;
  if (!sd_fuzz::wait_init_report(seen, 20000, &ok)) sd_fuzz::fail("no report after a refused store");
  if (ok) sd_fuzz::fail("initialization reported success with a broken taxonomy");
  return 0;
}
