#include "utils/dl_loader.h"

#include <dlfcn.h>

#include <exception>
#include <stdexcept>

#include "utils/kav_log.h"

namespace dl_loader {

const Candidates& default_candidates() {
  static const Candidates candidates = {
      "libKelvra.camera.corvane.so",
      "/system/lib64/libKelvra_hidl.camera.corvane.so",
      "/system/lib64/libKelvra_aidl.camera.corvane.so",
      "/vendor/lib64/libKelvra.camera.corvane.so",
  };
  return candidates;
}

void* get_kelvra_lib_handle(const Candidates& candidates) {
  try {
    const int flags = RTLD_NOW | RTLD_GLOBAL;
    void* handle = dlopen(candidates[0].c_str(), flags);
    if (handle != nullptr) {
      KAV_LOG("QK Debug: Dynamic loading of libKelvra successfull from LD DIR");
      return handle;
    }

    handle = dlopen(candidates[1].c_str(), flags);
    if (handle != nullptr) {
      KAV_LOG("QK Debug: Dynamic loading of libKelvra_hidl.camera.corvane.so successful from %s",
              candidates[1].c_str());
      return handle;
    }
    KAV_LOG("QK Debug: Dynamic loading of libKelvra_hidl.camera.corvane.so from %s failed",
            candidates[1].c_str());

    handle = dlopen(candidates[2].c_str(), flags);
    if (handle != nullptr) {
      KAV_LOG("QK Debug: Dynamic loading of libKelvra_aidl.camera.corvane.so successful from %s",
              candidates[2].c_str());
      return handle;
    }
    KAV_LOG("QK Debug: Dynamic loading of libKelvra_aidl.camera.corvane.so from %s failed",
            candidates[2].c_str());

    handle = dlopen(candidates[3].c_str(), flags);
    if (handle != nullptr) {
      KAV_LOG("QK Debug: Dynamic loading of libKelvra.camera.corvane.so successful from %s",
              candidates[3].c_str());
      return handle;
    }

    const char* error = dlerror();
    KAV_LOG("QK Debug: Dynamic loading of libKelvra failed.\nERROR: %s",
            error != nullptr ? error : "");
    throw std::runtime_error("Dynamic loading of libKelvra failed.");
  } catch (const std::runtime_error& e) {
    KAV_LOG("QK Debug: Caught Std runtime Exception - %s", e.what());
  } catch (const std::exception& e) {
    KAV_LOG("QK Debug: Caught Exception - %s", e.what());
  } catch (...) {
    KAV_LOG("QK Debug: Unhandled Exception");
  }
  return nullptr;
}

}  // namespace dl_loader

void* get_kelvra_lib_handle() { return dl_loader::get_kelvra_lib_handle(dl_loader::default_candidates()); }

namespace {

void* lookup(void* handle, const char* symbol) {
  if (handle == nullptr) return nullptr;
  return dlsym(handle, symbol);
}

}  // namespace

KelvraWrapper_create_fn get_create_fptr(void* handle) {
  void* p = lookup(handle, "KelvraWrapper_create");
  if (p == nullptr) KAV_LOG("QK Debug: KelvraWrapper_create symbol not found");
  return reinterpret_cast<KelvraWrapper_create_fn>(p);
}

KelvraWrapper_openDLModel_fn get_open_fptr(void* handle) {
  void* p = lookup(handle, "KelvraWrapper_openDLModel");
  if (p == nullptr) KAV_LOG("QK Debug: KelvraWrapper_openDLModel symbol not found");
  return reinterpret_cast<KelvraWrapper_openDLModel_fn>(p);
}

KelvraWrapper_openDLModel_direct_fn get_open_fptr_direct(void* handle) {
  void* p = lookup(handle, "KelvraWrapper_openDLModel_direct");
  if (p == nullptr) KAV_LOG("QK Debug: KelvraWrapper_openDLModel_direct symbol not found");
  return reinterpret_cast<KelvraWrapper_openDLModel_direct_fn>(p);
}

KelvraWrapper_openDLModel_direct_latency_fn get_open_fptr_direct_latency(void* handle) {
  void* p = lookup(handle, "KelvraWrapper_openDLModel_direct_latency");
  if (p == nullptr) KAV_LOG("QK Debug: KelvraWrapper_openDLModel_direct_latency symbol not found");
  return reinterpret_cast<KelvraWrapper_openDLModel_direct_latency_fn>(p);
}

KelvraWrapper_getInputDimens_fn get_inputDimens_fptr(void* handle) {
  void* p = lookup(handle, "KelvraWrapper_getInputDimens");
  // The message names the function pointer rather than the symbol it looks up.
  if (p == nullptr) KAV_LOG("QK Debug: KelvraWrapper_inputDimens_fptr symbol not found");
  return reinterpret_cast<KelvraWrapper_getInputDimens_fn>(p);
}

KelvraWrapper_execute_fn get_execute_fptr(void* handle) {
  void* p = lookup(handle, "KelvraWrapper_execute");
  if (p == nullptr) KAV_LOG("QK Debug: KelvraWrapper_execute symbol not found");
  return reinterpret_cast<KelvraWrapper_execute_fn>(p);
}

KelvraWrapper_getLayerOutput_fn get_output_fptr(void* handle) {
  void* p = lookup(handle, "KelvraWrapper_getLayerOutput");
  if (p == nullptr) KAV_LOG("QK Debug: KelvraWrapper_getLayerOutput symbol not found");
  return reinterpret_cast<KelvraWrapper_getLayerOutput_fn>(p);
}

KelvraWrapper_destroy_fn get_destroy_fptr(void* handle) {
  void* p = lookup(handle, "KelvraWrapper_destroy");
  if (p == nullptr) KAV_LOG("QK Debug: KelvraWrapper_destroy symbol not found");
  return reinterpret_cast<KelvraWrapper_destroy_fn>(p);
}

void release_kelvra_lib_handle(void* handle) {
  if (handle != nullptr) dlclose(handle);
}
