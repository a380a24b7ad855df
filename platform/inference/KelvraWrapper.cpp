// The C entry points of the inference runtime, with the argument orders the engine relies on.
#include <cstdint>
#include <string>
#include <vector>

#include "OpenRequest.h"
#include "Session.h"

#define KELVRA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Nothing checks what the pointer refers to, so it must come from KelvraWrapper_create. The
// callers that go on to use the session test for null first.
kelvra_host::Session* as_session(void* session) { return static_cast<kelvra_host::Session*>(session); }

// Copies the names, so the request does not depend on the caller's array. A null array gives an
// empty list whatever count says; a null entry becomes an empty name, which keeps the later names
// at their positions.
std::vector<std::string> names_of(const char** layer_names, std::uint64_t count) {
  std::vector<std::string> names;
  if (layer_names == nullptr) return names;
  for (std::uint64_t i = 0; i < count; ++i) {
    names.emplace_back(layer_names[i] != nullptr ? layer_names[i] : "");
  }
  return names;
}

kelvra_host::OpenRequest direct_request(const char* entry_point, const char* model_file, const char** layer_names,
                                        std::uint64_t count, std::int32_t compute_unit,
                                        std::int32_t execution_data_type) {
  // has_latency keeps its default of false here; the latency entry point sets it on the returned
  // request.
  kelvra_host::OpenRequest request;
  request.entry_point = entry_point;
  request.model_file = model_file != nullptr ? model_file : "";
  request.layer_names = names_of(layer_names, count);
  request.compute_unit = compute_unit;
  request.execution_data_type = execution_data_type;
  return request;
}

}  // namespace

// The caller owns the session and gives it back through KelvraWrapper_destroy.
KELVRA_EXPORT void* KelvraWrapper_create() { return new kelvra_host::Session(); }

KELVRA_EXPORT bool KelvraWrapper_openDLModel(void* session, const char* model_dir, const char* module_name,
                                             const char** layer_names, std::uint64_t count, std::int32_t compute_unit,
                                             std::int32_t execution_data_type) {
  // Tested before the assignments below, because a std::string cannot be assigned from a null
  // pointer.
  if (session == nullptr || model_dir == nullptr || module_name == nullptr) return false;
  kelvra_host::OpenRequest request;
  request.entry_point = "openDLModel";
  request.model_dir = model_dir;
  request.module_name = module_name;
  request.layer_names = names_of(layer_names, count);
  request.compute_unit = compute_unit;
  request.execution_data_type = execution_data_type;
  // model_file is still unset at this point: open_directory fills it in with the file it finds.
  return as_session(session)->open_directory(request);
}

KELVRA_EXPORT bool KelvraWrapper_openDLModel_direct(void* session, const char* model_file, const char** layer_names,
                                                    std::uint64_t count, std::int32_t compute_unit,
                                                    std::int32_t execution_data_type) {
  if (session == nullptr || model_file == nullptr) return false;
  return as_session(session)->open_file(
      direct_request("openDLModel_direct", model_file, layer_names, count, compute_unit, execution_data_type));
}

#ifndef KELVRA_HOST_WITHOUT_LATENCY
KELVRA_EXPORT bool KelvraWrapper_openDLModel_direct_latency(void* session, const char* model_file,
                                                            const char** layer_names, std::uint64_t count,
                                                            std::int32_t compute_unit, std::int32_t execution_data_type,
                                                            std::int32_t latency) {
  if (session == nullptr || model_file == nullptr) return false;
  kelvra_host::OpenRequest request =
      direct_request("openDLModel_direct_latency", model_file, layer_names, count, compute_unit, execution_data_type);
  // The flag lets a recorded request tell a latency of 0 apart from an open that passed none.
  request.has_latency = true;
  request.latency = latency;
  return as_session(session)->open_file(request);
}
#endif

KELVRA_EXPORT bool KelvraWrapper_getInputDimens(void* session, int* width, int* height) {
  if (session == nullptr) return false;
  // Null width or height needs no test here, as input_dims answers false for either.
  return as_session(session)->input_dims(width, height);
}

// The fifth argument is accepted for compatibility and has no effect here.
KELVRA_EXPORT bool KelvraWrapper_execute(void* session, void* input, int width, int height, int /*flag*/) {
  // A session without an open model is handled further down: Session::execute fails and keeps the
  // reason for KelvraHost_lastError.
  if (session == nullptr) return false;
  return as_session(session)->execute(static_cast<const float*>(input), width, height);
}

KELVRA_EXPORT float* KelvraWrapper_getLayerOutput(void* session, const char* layer_name, int* d0, int* d1, int* d2,
                                                  int* d3) {
  if (session == nullptr || layer_name == nullptr) return nullptr;
  kelvra_host::LayerDims dims;
  // The memory belongs to the session's open model. The caller must not free it, and must be done
  // with it before the next execute, open or destroy.
  float* data = as_session(session)->output(layer_name, dims);
  if (data == nullptr) return nullptr;
  // The sizes are written only once the layer is found, and each pointer is optional. A scripted
  // layer of shape [10] gives 1, 1, 1, 10.
  if (d0 != nullptr) *d0 = dims.d0;
  if (d1 != nullptr) *d1 = dims.d1;
  if (d2 != nullptr) *d2 = dims.d2;
  if (d3 != nullptr) *d3 = dims.d3;
  return data;
}

// Deleting a null session does nothing. Otherwise the open model goes too, and with it the memory
// handed out by KelvraWrapper_getLayerOutput.
KELVRA_EXPORT void KelvraWrapper_destroy(void* session) { delete as_session(session); }

// Not one of the engine's operations: why the last open or execute of a session failed, for tests.
KELVRA_EXPORT const char* KelvraHost_lastError(void* session) {
  if (session == nullptr) return "";
  // The text lives in the session's own string, so it must be copied before the next open, failure
  // or destroy.
  return as_session(session)->last_error().c_str();
}
