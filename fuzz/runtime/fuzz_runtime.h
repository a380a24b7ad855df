#pragma once

#include <cstddef>

// An inference runtime whose every answer is chosen by the program that links it: what the network
// reports as its input size, whether opening and executing succeed, and the shape and values of each
// named output layer. It carries the runtime's file name and soname, so the engine's load by bare
// name finds this copy already in the process instead of a real runtime.
//
// Layer memory holds exactly what the shape claims (product of the four sizes, none when a size is
// not positive) and everything past it is poisoned, so a read past what the runtime announced is
// caught by the address sanitizer.
extern "C" {

// Forgets every answer and layer script (the defaults again); layer buffers are kept for reuse.
__attribute__((visibility("default"))) void FuzzRuntime_reset();
// Releases what the sessions' last executes delivered. The engine copies the layers it reads while
// it runs a network, so between frames nothing refers to them.
__attribute__((visibility("default"))) void FuzzRuntime_releaseOutputs();
__attribute__((visibility("default"))) void FuzzRuntime_setOpenResult(bool ok);
__attribute__((visibility("default"))) void FuzzRuntime_setInputDimens(int width, int height, bool ok);
__attribute__((visibility("default"))) void FuzzRuntime_setExecuteResult(bool ok);
// Values beyond `count` repeat from the start (zeros when count is 0).
__attribute__((visibility("default"))) void FuzzRuntime_setLayer(const char* name, const int dims[4],
                                                                 const float* values, std::size_t count);
// From the next execute on the layer is rows of `row_length` values of which only every `period`-th
// (from the first) takes the next `row_length` values of its pattern; every other value is
// `background`. A layout whose decoder reads thousands of rows then gives a few boxes spread over
// all of them, not one per row. Reset by FuzzRuntime_setLayer and FuzzRuntime_reset.
__attribute__((visibility("default"))) void FuzzRuntime_setLayerSparse(const char* name, int row_length, int period,
                                                                       float background);
// The layer is accepted at open but never delivered.
__attribute__((visibility("default"))) void FuzzRuntime_dropLayer(const char* name);
__attribute__((visibility("default"))) int FuzzRuntime_executeCount();
}
