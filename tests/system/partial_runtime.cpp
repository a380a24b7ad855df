// A stand-in inference library that lacks every open operation: it can create and destroy sessions
// and would run them, but no model can ever be opened through it.

#include <cstdint>

namespace {
int g_session;  // one shared dummy: the engine only compares the handle with null
}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* KelvraWrapper_create() { return &g_session; }

__attribute__((visibility("default"))) bool KelvraWrapper_getInputDimens(void*, int* width, int* height) {
  *width = 8;
  *height = 8;
  return true;
}

__attribute__((visibility("default"))) bool KelvraWrapper_execute(void*, void*, int, int, int) { return true; }

__attribute__((visibility("default"))) float* KelvraWrapper_getLayerOutput(void*, const char*, int*, int*, int*, int*) {
  return nullptr;
}

__attribute__((visibility("default"))) void KelvraWrapper_destroy(void*) {}

}  // extern "C"
