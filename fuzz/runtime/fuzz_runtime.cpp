#include "fuzz_runtime.h"

#include "common/repeat_fill.h"

#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Unmangled names with default visibility keep these functions findable by a lookup by name.
#define FUZZ_RT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct LayerScript {
  int dims[4] = {1, 1, 1, 1};
  // What the layer's values repeat. A layer is expanded only when a network's output is read: most
  // inputs script layers no network of the detector they pick reads, and expanding megabytes that
  // nothing reads would cost more than the engine's own work.
  std::vector<float> pattern;
  bool delivered = true;
  // Rows of sparse_row values, one in sparse_period from the pattern, the rest background; off when 0.
  int sparse_row = 0;
  int sparse_period = 1;
  float background = 0.0f;
  // Not scripted since the last reset: as if the layer did not exist. Entries outlive a reset so
  // that their buffers are reused instead of allocated anew for every input.
  bool scripted = false;
};

// The defaults describe a runtime where everything succeeds but no layer is delivered.
struct Answers {
  bool open_ok = true;
  bool dimens_ok = true;
  int input_width = 224;
  int input_height = 224;
  bool execute_ok = true;
  std::map<std::string, LayerScript> layers;
  int executes = 0;
};

std::mutex g_mutex;
Answers g_answers;

// Layer memory, kept for the whole run: large blocks fresh from the system for every execute would
// cost more in page faults than the engine's work on them, and an input that allocates more than it
// frees makes the fuzzing engine run it again to look for a leak. A block is handed out with what
// lies past the layer's end poisoned, so a read past it is still a sanitizer report, and poisoned
// whole while it waits, so a read through a stale pointer is one too.
class BlockPool {
 public:
  struct Block {
    std::unique_ptr<float[]> data;
    std::size_t capacity = 0;
  };

  Block take(std::size_t size) {
    const int cls = size_class(size);
    std::vector<Block>& free = free_[cls];
    Block b;
    if (free.empty()) {
      b.capacity = std::size_t{1} << (kMinLog + cls);
      b.data.reset(new float[b.capacity]);
    } else {
      b = std::move(free.back());
      free.pop_back();
    }
    ASAN_UNPOISON_MEMORY_REGION(b.data.get(), size * sizeof(float));
    ASAN_POISON_MEMORY_REGION(b.data.get() + size, (b.capacity - size) * sizeof(float));
    return b;
  }

  void give(Block b) {
    if (!b.data) return;
    ASAN_POISON_MEMORY_REGION(b.data.get(), b.capacity * sizeof(float));
    free_[size_class(b.capacity)].push_back(std::move(b));
  }

 private:
  static constexpr int kMinLog = 8;
  static constexpr int kClasses = 64 - kMinLog;
  // Blocks of one power of two per class: a block poisons at most half of itself past a layer.
  static int size_class(std::size_t size) {
    int cls = 0;
    while (cls + 1 < kClasses && (std::size_t{1} << (kMinLog + cls)) < size) ++cls;
    return cls;
  }
  std::vector<Block> free_[kClasses];
};

BlockPool g_pool;

// One delivered layer: exactly as many floats as its shape claims, filled when first read.
struct Output {
  int dims[4];
  std::size_t size = 0;
  const LayerScript* script = nullptr;
  BlockPool::Block block;
};

struct Session {
  std::map<std::string, Output> outputs;
};

// Every session not yet destroyed, so that their outputs can be released between inputs.
std::set<Session*> g_sessions;

// Multiplies in 64 bits, since 65536 by 65536 already overflows an int. Sizes 1,100,1,1 give 100;
// 1,-3,1,1 give 0.
std::int64_t element_count(const int dims[4]) {
  std::int64_t n = 1;
  for (int i = 0; i < 4; ++i) {
    if (dims[i] <= 0) return 0;
    n *= dims[i];
  }
  return n;
}

// The pattern's values row by row into every period-th row, on a background: a loop over those rows
// only, the background copied in doubling spans like a dense layer.
void fill_sparse(float* out, std::size_t size, const LayerScript& script) {
  const std::size_t row = static_cast<std::size_t>(script.sparse_row);
  const std::size_t step = row * static_cast<std::size_t>(script.sparse_period);
  sd_fuzz::repeat_fill(out, size, &script.background, 1);
  const std::vector<float>& pattern = script.pattern;
  if (pattern.empty()) return;
  std::size_t next = 0;
  for (std::size_t start = 0; start < size; start += step) {
    const std::size_t end = start + row < size ? start + row : size;
    for (std::size_t i = start; i < end; ++i) {
      out[i] = pattern[next];
      next = next + 1 == pattern.size() ? 0 : next + 1;
    }
  }
}

void fill(Output& out) {
  if (out.block.data) return;
  out.block = g_pool.take(out.size);
  if (out.script->sparse_row > 0) {
    fill_sparse(out.block.data.get(), out.size, *out.script);
  } else if (out.size != 0 && out.script->pattern.empty()) {
    std::memset(out.block.data.get(), 0, out.size * sizeof(float));
  } else {
    sd_fuzz::repeat_fill(out.block.data.get(), out.size, out.script->pattern.data(), out.script->pattern.size());
  }
}

void release(std::map<std::string, Output>& outputs) {
  for (auto& entry : outputs) g_pool.give(std::move(entry.second.block));
  outputs.clear();
}

// A layer delivered but not read yet still shows what the script said at its execute: fill it before
// the script changes.
void fill_pending() {
  for (Session* s : g_sessions) {
    for (auto& entry : s->outputs) fill(entry.second);
  }
}

}  // namespace

FUZZ_RT_EXPORT void FuzzRuntime_reset() {
  std::lock_guard<std::mutex> lock(g_mutex);
  fill_pending();
  std::map<std::string, LayerScript> layers;
  layers.swap(g_answers.layers);
  g_answers = Answers();
  for (auto& entry : layers) {
    LayerScript& script = entry.second;
    for (int& d : script.dims) d = 1;
    script.pattern.clear();
    script.delivered = true;
    script.scripted = false;
    script.sparse_row = 0;
  }
  g_answers.layers.swap(layers);
}

FUZZ_RT_EXPORT void FuzzRuntime_releaseOutputs() {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (Session* s : g_sessions) release(s->outputs);
}

FUZZ_RT_EXPORT void FuzzRuntime_setOpenResult(bool ok) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_answers.open_ok = ok;
}

FUZZ_RT_EXPORT void FuzzRuntime_setInputDimens(int width, int height, bool ok) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_answers.input_width = width;
  g_answers.input_height = height;
  g_answers.dimens_ok = ok;
}

FUZZ_RT_EXPORT void FuzzRuntime_setExecuteResult(bool ok) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_answers.execute_ok = ok;
}

FUZZ_RT_EXPORT void FuzzRuntime_setLayer(const char* name, const int dims[4], const float* values, std::size_t count) {
  int shape[4];
  for (int i = 0; i < 4; ++i) shape[i] = dims[i];
  std::lock_guard<std::mutex> lock(g_mutex);
  fill_pending();
  LayerScript& s = g_answers.layers[name];
  for (int i = 0; i < 4; ++i) s.dims[i] = shape[i];
  s.pattern.assign(values, values + (values == nullptr ? 0 : count));
  s.delivered = true;
  s.scripted = true;
  s.sparse_row = 0;
}

FUZZ_RT_EXPORT void FuzzRuntime_setLayerSparse(const char* name, int row_length, int period, float background) {
  std::lock_guard<std::mutex> lock(g_mutex);
  fill_pending();
  LayerScript& s = g_answers.layers[name];
  s.sparse_row = row_length > 0 ? row_length : 0;
  s.sparse_period = period > 0 ? period : 1;
  s.background = background;
}

FUZZ_RT_EXPORT void FuzzRuntime_dropLayer(const char* name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  fill_pending();
  LayerScript& s = g_answers.layers[name];
  s.delivered = false;
  s.scripted = true;
}

FUZZ_RT_EXPORT int FuzzRuntime_executeCount() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_answers.executes;
}

// The eight operations the engine loads by name.

FUZZ_RT_EXPORT void* KelvraWrapper_create() {
  auto* s = new Session();
  std::lock_guard<std::mutex> lock(g_mutex);
  g_sessions.insert(s);
  return s;
}

FUZZ_RT_EXPORT bool KelvraWrapper_openDLModel(void* session, const char*, const char*, const char**, std::uint64_t,
                                              std::int32_t, std::int32_t) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // All three open variants give this same answer and record nothing in the session, so execute
  // does not depend on an earlier open.
  return session != nullptr && g_answers.open_ok;
}

FUZZ_RT_EXPORT bool KelvraWrapper_openDLModel_direct(void* session, const char*, const char**, std::uint64_t,
                                                     std::int32_t, std::int32_t) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return session != nullptr && g_answers.open_ok;
}

FUZZ_RT_EXPORT bool KelvraWrapper_openDLModel_direct_latency(void* session, const char*, const char**, std::uint64_t,
                                                             std::int32_t, std::int32_t, std::int32_t) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return session != nullptr && g_answers.open_ok;
}

FUZZ_RT_EXPORT bool KelvraWrapper_getInputDimens(void* session, int* width, int* height) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // On failure the caller's width and height stay untouched.
  if (session == nullptr || !g_answers.dimens_ok) return false;
  *width = g_answers.input_width;
  *height = g_answers.input_height;
  return true;
}

FUZZ_RT_EXPORT bool KelvraWrapper_execute(void* session, void*, int, int, int) {
  if (session == nullptr) return false;
  auto* s = static_cast<Session*>(session);
  std::lock_guard<std::mutex> lock(g_mutex);
  ++g_answers.executes;
  // The previous outputs are invalid from here on, as with a real runtime.
  release(s->outputs);
  if (!g_answers.execute_ok) return false;
  for (const auto& entry : g_answers.layers) {
    const LayerScript& script = entry.second;
    if (!script.scripted || !script.delivered) continue;
    Output& out = s->outputs[entry.first];
    for (int i = 0; i < 4; ++i) out.dims[i] = script.dims[i];
    out.size = static_cast<std::size_t>(element_count(script.dims));
    out.script = &script;
  }
  return true;
}

FUZZ_RT_EXPORT float* KelvraWrapper_getLayerOutput(void* session, const char* layer_name, int* d0, int* d1, int* d2,
                                                   int* d3) {
  if (session == nullptr || layer_name == nullptr) return nullptr;
  auto* s = static_cast<Session*>(session);
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = s->outputs.find(layer_name);
  if (it == s->outputs.end()) return nullptr;
  fill(it->second);
  *d0 = it->second.dims[0];
  *d1 = it->second.dims[1];
  *d2 = it->second.dims[2];
  *d3 = it->second.dims[3];
  return it->second.block.data.get();
}

FUZZ_RT_EXPORT void KelvraWrapper_destroy(void* session) {
  auto* s = static_cast<Session*>(session);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sessions.erase(s);
    release(s->outputs);
  }
  delete s;
}
