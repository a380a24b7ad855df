#include "utils/dl_loader.h"

#include <dlfcn.h>

#include <exception>
#include <stdexcept>

#include "utils/kav_log.h"

namespace dl_loader {

namespace {

constexpr int kOpenFlags = RTLD_NOW | RTLD_GLOBAL;

// One of the named candidates: its success logged under library, its failure too where
// log_failure says so (the last candidate's failure is reported with the loader's error instead).
void* open_candidate(const std::string& path, const char* library, bool log_failure) {
  void* handle = dlopen(path.c_str(), kOpenFlags);
  if (handle != nullptr) {
    KAV_LOG("QK Debug: Dynamic loading of %s successful from %s", library, path.c_str());
  } else if (log_failure) {
    KAV_LOG("QK Debug: Dynamic loading of %s from %s failed", library, path.c_str());
  }
  return handle;
}

}  // namespace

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
    void* handle = dlopen(candidates[0].c_str(), kOpenFlags);
    if (handle != nullptr) {
      KAV_LOG("QK Debug: Dynamic loading of libKelvra successfull from LD DIR");
      return handle;
    }

    handle = open_candidate(candidates[1], "libKelvra_hidl.camera.corvane.so", true);
    if (handle != nullptr) return handle;
    handle = open_candidate(candidates[2], "libKelvra_aidl.camera.corvane.so", true);
    if (handle != nullptr) return handle;
    handle = open_candidate(candidates[3], "libKelvra.camera.corvane.so", false);
    if (handle != nullptr) return handle;

    const char* error = dlerror();
    KAV_LOG("QK Debug: Dynamic loading of libKelvra failed.\nERROR: %s", error != nullptr ? error : "");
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

// A looked-up operation; it converts to the function pointer type of the getter that returns it.
struct Symbol {
  void* address;
  template <class Fn>
  operator Fn() const {
    return reinterpret_cast<Fn>(address);
  }
};

// The operation's address, or null with a log line naming the symbol, or shown where the log names
// it otherwise.
Symbol lookup(void* handle, const char* symbol, const char* shown = nullptr) {
  void* p = handle == nullptr ? nullptr : dlsym(handle, symbol);
  if (p == nullptr) KAV_LOG("QK Debug: %s symbol not found", shown != nullptr ? shown : symbol);
  return Symbol{p};
}

}  // namespace

KelvraWrapper_create_fn get_create_fptr(void* handle) { return lookup(handle, "KelvraWrapper_create"); }

KelvraWrapper_openDLModel_fn get_open_fptr(void* handle) { return lookup(handle, "KelvraWrapper_openDLModel"); }

KelvraWrapper_openDLModel_direct_fn get_open_fptr_direct(void* handle) {
  return lookup(handle, "KelvraWrapper_openDLModel_direct");
}

KelvraWrapper_openDLModel_direct_latency_fn get_open_fptr_direct_latency(void* handle) {
  return lookup(handle, "KelvraWrapper_openDLModel_direct_latency");
}

// The message names the function pointer rather than the symbol it looks up.
KelvraWrapper_getInputDimens_fn get_inputDimens_fptr(void* handle) {
  return lookup(handle, "KelvraWrapper_getInputDimens", "KelvraWrapper_inputDimens_fptr");
}

KelvraWrapper_execute_fn get_execute_fptr(void* handle) { return lookup(handle, "KelvraWrapper_execute"); }

KelvraWrapper_getLayerOutput_fn get_output_fptr(void* handle) { return lookup(handle, "KelvraWrapper_getLayerOutput"); }

KelvraWrapper_destroy_fn get_destroy_fptr(void* handle) { return lookup(handle, "KelvraWrapper_destroy"); }

void release_kelvra_lib_handle(void* handle) {
  if (handle != nullptr) dlclose(handle);
}
