#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The inference library is never linked: each network session opens it with the platform loader,
// resolves the entry points it needs by name and closes it again.

// Entry points of the inference library. Booleans are tested on their lowest bit by the callers.
using KelvraWrapper_create_fn = void* (*)();
using KelvraWrapper_openDLModel_fn = bool (*)(void* session, const char* model_dir, const char* module_name,
                                              const char** layer_names, std::uint64_t layer_count,
                                              std::int32_t compute_unit, std::int32_t execution_data_type);
using KelvraWrapper_openDLModel_direct_fn = bool (*)(void* session, const char* model_file, const char** layer_names,
                                                     std::uint64_t layer_count, std::int32_t compute_unit,
                                                     std::int32_t execution_data_type);
using KelvraWrapper_openDLModel_direct_latency_fn = bool (*)(void* session, const char* model_file,
                                                             const char** layer_names, std::uint64_t layer_count,
                                                             std::int32_t compute_unit,
                                                             std::int32_t execution_data_type, std::int32_t latency);
using KelvraWrapper_getInputDimens_fn = bool (*)(void* session, int* width, int* height);
using KelvraWrapper_execute_fn = bool (*)(void* session, void* input, int width, int height, int flag);
using KelvraWrapper_getLayerOutput_fn = float* (*)(void* session, const char* layer_name, int* d0, int* d1, int* d2,
                                                   int* d3);
using KelvraWrapper_destroy_fn = void (*)(void* session);

// Tries the library's known locations in order; null when it is nowhere to be found.
void* get_kelvra_lib_handle();

KelvraWrapper_create_fn get_create_fptr(void* handle);
KelvraWrapper_openDLModel_fn get_open_fptr(void* handle);
KelvraWrapper_openDLModel_direct_fn get_open_fptr_direct(void* handle);
KelvraWrapper_openDLModel_direct_latency_fn get_open_fptr_direct_latency(void* handle);
KelvraWrapper_getInputDimens_fn get_inputDimens_fptr(void* handle);
KelvraWrapper_execute_fn get_execute_fptr(void* handle);
KelvraWrapper_getLayerOutput_fn get_output_fptr(void* handle);
KelvraWrapper_destroy_fn get_destroy_fptr(void* handle);

// Closes a handle from get_kelvra_lib_handle; null is ignored.
void release_kelvra_lib_handle(void* handle);

namespace dl_loader {

// The names tried, in order: the bare name, the system hidl and aidl variants, the vendor copy.
using Candidates = std::array<std::string, 4>;
const Candidates& default_candidates();

// get_kelvra_lib_handle over an explicit candidate list, so tests stay away from device paths.
void* get_kelvra_lib_handle(const Candidates& candidates);

}  // namespace dl_loader
