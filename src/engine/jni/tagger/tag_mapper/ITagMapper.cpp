#include "tagger/interfaces/ITagMapper.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <string>

#include "taxonomy/data_handler.h"
#include "utils/kav_log.h"

namespace {

// The most baseline classes that add up to one display score.
constexpr int kTopBaselines = 3;

// Sort keys computed once per entity, so that the comparisons do no map lookups by name.
struct PriorityKey {
  int priority;
  float score;
};

struct ReportKey {
  bool above;
  int priority;
  float score;
};

// Reorders entities by a permutation of their positions without copying any of them.
std::vector<Entity> permute(std::vector<Entity>& entities, const std::vector<std::size_t>& order) {
  std::vector<Entity> out;
  out.reserve(entities.size());
  for (std::size_t i : order) out.push_back(std::move(entities[i]));
  return out;
}

std::vector<std::size_t> positions(std::size_t n) {
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  return order;
}

// The reporting order: above the threshold first, then priority ascending, then score descending.
// Stable, so that entities equal in every key keep their incoming order from run to run.
std::vector<std::size_t> report_order(const std::vector<ReportKey>& keys) {
  std::vector<std::size_t> order = positions(keys.size());
  std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) {
    if (keys[a].above != keys[b].above) return keys[a].above;
    if (keys[a].priority != keys[b].priority) return keys[a].priority < keys[b].priority;
    return keys[a].score > keys[b].score;
  });
  return order;
}

// The strongest classes of a display tag, picked while its list is read: largest first and the
// earlier of equal values first, which is what get_top_n's heap gives, without building a heap over
// every class of the tag. A NaN has no such place (the heap's own sequence of comparisons decides
// it), so a list with one goes through get_top_n instead.
struct TopClasses {
  float value[kTopBaselines];
  int id[kTopBaselines];
  int size = 0;

  // Offered in list order, so an equal value already held ranks above the offered one and only a
  // strictly larger value enters.
  void offer(float v, int class_id) {
    int at = size;
    while (at > 0 && v > value[at - 1]) --at;
    if (at >= kTopBaselines) return;
    for (int k = std::min(size, kTopBaselines - 1); k > at; --k) {
      value[k] = value[k - 1];
      id[k] = id[k - 1];
    }
    value[at] = v;
    id[at] = class_id;
    size = std::min(size + 1, kTopBaselines);
  }
};

}  // namespace

std::vector<float> ITagMapper::suppress_baselines(std::vector<float> probs) {
  data_handler->suppressBaseProbs(probs);
  return probs;
}

std::vector<Entity> ITagMapper::get_display_entities(const std::vector<float>& probs) {
  std::vector<const DisplayTagRow*> rows;
  return display_entities(probs, rows);
}

std::vector<Entity> ITagMapper::get_sorted_display_entities(const std::vector<float>& probs) {
  std::vector<const DisplayTagRow*> rows;
  std::vector<Entity> entities = display_entities(probs, rows);
  std::vector<ReportKey> keys;
  keys.reserve(entities.size());
  for (std::size_t k = 0; k < entities.size(); ++k) {
    keys.push_back({entities[k].score >= rows[k]->threshold, rows[k]->priority, entities[k].score});
  }
  return permute(entities, report_order(keys));
}

std::vector<Entity> ITagMapper::display_entities(const std::vector<float>& probs,
                                                 std::vector<const DisplayTagRow*>& rows) {
  std::vector<Entity> entities;
  rows.clear();
  if (probs.empty()) {
    KAV_LOG("QK Debug: expected probs.size() > 0");
    return entities;
  }
  if (probs.size() != static_cast<std::size_t>(data_handler->getBaseCount())) {
    KAV_LOG("QK Debug: expected probs.size() = no. of base tags");
    return entities;
  }

  const std::vector<DisplayTagRow>& table = data_handler->getDisplayRows();
  const std::vector<int32_t>& base_ids = data_handler->getDisplayBaseIds();
  const int display_count = data_handler->getDisplayCount();
  entities.reserve(static_cast<std::size_t>(std::max(display_count, 0)));
  std::vector<PriorityKey> keys;
  keys.reserve(entities.capacity());
  std::vector<const DisplayTagRow*> row_of;
  row_of.reserve(entities.capacity());

  std::vector<float> scores;
  std::vector<int> ids;
  std::vector<int> top_indices;
  std::vector<float> top_values;
  for (int i = 0; i < display_count; ++i) {
    const DisplayTagRow& row = table[static_cast<std::size_t>(i)];
    const std::string name = data_handler->getDisplayTag(i);
    Entity entity(name);

    // Only a row without a list asks the store, for the miss it logs.
    if (!row.has_base_list) data_handler->getBaseIdsFromDisplay(i);
    const int32_t* first = base_ids.data() + row.first_base;
    const int32_t* last = first + row.base_count;
    TopClasses top;
    int counted = 0;
    bool has_nan = false;
    for (const int32_t* it = first; it != last; ++it) {
      const int id = *it;
      // A hand-made document may give a tag_id past the network's output; reading it would run
      // off the vector, so such a class simply does not count.
      if (id < 0 || static_cast<std::size_t>(id) >= probs.size()) {
        KAV_LOG("QK Debug: base id %d outside probs of size %zu", id, probs.size());
        continue;
      }
      const float v = probs[static_cast<std::size_t>(id)];
      if (std::isnan(v)) has_nan = true;
      if (!has_nan) top.offer(v, id);
      ++counted;
    }

    const int n = std::min(counted, kTopBaselines);
    if (has_nan) {
      // The same classes again (their misses are logged already), for the heap to order.
      scores.clear();
      ids.clear();
      for (const int32_t* it = first; it != last; ++it) {
        if (*it < 0 || static_cast<std::size_t>(*it) >= probs.size()) continue;
        scores.push_back(probs[static_cast<std::size_t>(*it)]);
        ids.push_back(*it);
      }
      get_top_n(top_indices, top_values, scores, n);
      for (int k = 0; k < n; ++k) {
        top.value[k] = top_values[static_cast<std::size_t>(k)];
        top.id[k] = ids[static_cast<std::size_t>(top_indices[static_cast<std::size_t>(k)])];
      }
    }

    float score = 0.0f;
    if (n > 0) {
      if (name == "Others") {
        score = top.value[0];
      } else {
        for (int k = 0; k < n; ++k) score += top.value[k];
      }
      // Only the strongest class's name is reported, so only that one is fetched: a name per
      // class would cost some 1,100 string copies per frame and ROI.
      try {
        entity.top_baseline_tag = data_handler->getBaseTag(top.id[0]);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        KAV_LOG("QK Debug: %s", e.what());
      } catch (...) {
        KAV_LOG("QK Debug: Unknown exception occured in get_display_entities");
      }
      entity.top_baseline_score = top.value[0];
    }
    entity.score = score;

    keys.push_back({row.priority, score});
    row_of.push_back(&row);
    entities.push_back(std::move(entity));
  }

  // Stable, so that tags equal in both keys keep their document order from run to run.
  std::vector<std::size_t> order = positions(entities.size());
  std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) {
    if (keys[a].priority != keys[b].priority) return keys[a].priority < keys[b].priority;
    return keys[a].score > keys[b].score;
  });
  entities = permute(entities, order);
  rows.reserve(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    rows.push_back(row_of[order[k]]);
    entities[k].threshold = rows.back()->threshold;
  }
  return entities;
}

void ITagMapper::get_top_n(std::vector<int>& indices, std::vector<float>& top_values, std::vector<float>& values,
                           int n) {
  indices.clear();
  top_values.clear();
  // Asking for more than there is would pop an empty heap; give what there is instead.
  const int count = std::min(std::max(n, 0), static_cast<int>(values.size()));
  if (count == 0) return;

  struct Item {
    int position;
    float value;
  };
  // Max-heap by value; on equal values the earlier position comes out first, so the pick is
  // reproducible.
  auto lower = [](const Item& a, const Item& b) {
    if (a.value != b.value) return a.value < b.value;
    return a.position > b.position;
  };
  std::vector<Item> heap;
  heap.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) heap.push_back({static_cast<int>(i), values[i]});
  std::make_heap(heap.begin(), heap.end(), lower);

  indices.reserve(static_cast<std::size_t>(count));
  top_values.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    std::pop_heap(heap.begin(), heap.end(), lower);
    indices.push_back(heap.back().position);
    top_values.push_back(heap.back().value);
    heap.pop_back();
  }
}

std::vector<Entity> ITagMapper::sort_display_entities(std::vector<Entity> entities) {
  std::vector<ReportKey> keys;
  keys.reserve(entities.size());
  for (const Entity& e : entities) {
    // A name the store lacks takes the lookups, which log the miss.
    if (const DisplayTagRow* row = data_handler->findDisplayRow(e.display_string)) {
      keys.push_back({e.score >= row->threshold, row->priority, e.score});
    } else {
      keys.push_back({e.score >= data_handler->getDisplayThreshold(e.display_string),
                      data_handler->getDisplayTagPriority(e.display_string), e.score});
    }
  }
  return permute(entities, report_order(keys));
}
