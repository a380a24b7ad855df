#pragma once

#include <initializer_list>
#include <vector>

// How a family of image kernels (one scalar reference and one variant per instruction set) is
// offered: a list of paths, each named after its instruction set ("scalar", "sse41", "avx2",
// "avx512", "neon"), the scalar reference first and the fastest last. A family's caller takes the
// last one, once; its tests and benchmarks take each one.
namespace kav_kernels {

// Whether this build has kernels of the instruction set and this processor runs them. "scalar" is
// always available; an unknown name never is.
bool kernel_isa_available(const char* isa);

// Makes every set wider than widest ("scalar", "sse41", "avx2", "avx512"; NEON counts as "avx2")
// read as unavailable, so that a benchmark on a wide processor can measure the paths a narrower one
// takes. Families choose their path once, at their first use: call it before any frame. False (and
// nothing changed) for an unknown name.
bool limit_kernel_isa(const char* widest);

// What the processor needs for the set (for the messages of tests that cannot run a path).
const char* kernel_isa_requirement(const char* isa);

// The paths of built (a Path has a const char* name), in their order, that this processor runs.
template <typename Path>
std::vector<Path> available_paths(std::initializer_list<Path> built) {
  std::vector<Path> paths;
  for (const Path& path : built) {
    if (kernel_isa_available(path.name)) paths.push_back(path);
  }
  return paths;
}

}  // namespace kav_kernels
