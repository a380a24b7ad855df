#include "fuzz_runtime.h"

#include "common/repeat_fill.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#define FUZZ_RT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct LayerScript {
  int dims[4] = {1, 1, 1, 1};
  // The layer's whole contents, expanded once when it is scripted: every execute of every network
  // hands out the same floats, and repeating the pattern per execute would cost more than the
  // engine's own work on them.
  std::vector<float> expanded;
  bool delivered = true;
  // Not scripted since the last reset: as if the layer did not exist. Entries outlive a reset so
  // that their buffers are reused instead of allocated anew for every input.
  bool scripted = false;
};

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

// One delivered layer: exactly as many floats as its shape claims.
struct Output {
  int dims[4];
  std::size_t size = 0;
  std::unique_ptr<float[]> data;
};

struct Session {
  std::map<std::string, Output> outputs;
};

// Every session not yet destroyed, so that their outputs can be released between inputs.
std::set<Session*> g_sessions;

std::int64_t element_count(const int dims[4]) {
  std::int64_t n = 1;
  for (int i = 0; i < 4; ++i) {
    if (dims[i] <= 0) return 0;
    n *= dims[i];
  }
  return n;
}

}  // namespace

FUZZ_RT_EXPORT void FuzzRuntime_reset() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::map<std::string, LayerScript> layers;
  layers.swap(g_answers.layers);
  g_answers = Answers();
  for (auto& entry : layers) {
    LayerScript& script = entry.second;
    for (int& d : script.dims) d = 1;
    script.expanded.clear();
    script.delivered = true;
    script.scripted = false;
  }
  g_answers.layers.swap(layers);
}

FUZZ_RT_EXPORT void FuzzRuntime_releaseOutputs() {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (Session* s : g_sessions) s->outputs.clear();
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
  const std::int64_t n = element_count(shape);
  std::lock_guard<std::mutex> lock(g_mutex);
  LayerScript& s = g_answers.layers[name];
  for (int i = 0; i < 4; ++i) s.dims[i] = shape[i];
  s.expanded.assign(static_cast<std::size_t>(n), 0.0f);
  sd_fuzz::repeat_fill(s.expanded.data(), s.expanded.size(), values, count);
  s.delivered = true;
  s.scripted = true;
}

FUZZ_RT_EXPORT void FuzzRuntime_dropLayer(const char* name) {
  std::lock_guard<std::mutex> lock(g_mutex);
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
  // The previous outputs are invalid from here on, as with a real runtime; a buffer of the same
  // size is refilled rather than freed and allocated again (large ones come fresh from the system
  // each time, which would cost more than the engine's work on them).
  std::map<std::string, Output> previous;
  previous.swap(s->outputs);
  if (!g_answers.execute_ok) return false;
  for (const auto& entry : g_answers.layers) {
    const LayerScript& script = entry.second;
    if (!script.scripted || !script.delivered) continue;
    Output out;
    for (int i = 0; i < 4; ++i) out.dims[i] = script.dims[i];
    // A buffer of exactly the announced size.
    auto old = previous.find(entry.first);
    if (old != previous.end() && old->second.size == script.expanded.size()) {
      out.data = std::move(old->second.data);
    } else {
      out.data.reset(new float[script.expanded.size()]);
    }
    out.size = script.expanded.size();
    if (!script.expanded.empty()) {
      std::memcpy(out.data.get(), script.expanded.data(), script.expanded.size() * sizeof(float));
    }
    s->outputs[entry.first] = std::move(out);
  }
  return true;
}

FUZZ_RT_EXPORT float* KelvraWrapper_getLayerOutput(void* session, const char* layer_name, int* d0, int* d1, int* d2,
                                                   int* d3) {
  if (session == nullptr || layer_name == nullptr) return nullptr;
  auto* s = static_cast<Session*>(session);
  auto it = s->outputs.find(layer_name);
  if (it == s->outputs.end()) return nullptr;
  *d0 = it->second.dims[0];
  *d1 = it->second.dims[1];
  *d2 = it->second.dims[2];
  *d3 = it->second.dims[3];
  return it->second.data.get();
}

FUZZ_RT_EXPORT void KelvraWrapper_destroy(void* session) {
  auto* s = static_cast<Session*>(session);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sessions.erase(s);
  }
  delete s;
}
