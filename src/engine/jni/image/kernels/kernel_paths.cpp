#include "image/kernels/kernel_paths.h"

#include <atomic>
#include <cstring>

namespace kav_kernels {
namespace {

bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// The width of a set, for limit_kernel_isa; -1 for an unknown name.
int width_of(const char* isa) {
  if (same(isa, "scalar")) return 0;
  if (same(isa, "sse41")) return 1;
  if (same(isa, "avx2") || same(isa, "neon")) return 2;
  if (same(isa, "avx512")) return 3;
  return -1;
}

std::atomic<int> widest_allowed{3};

bool processor_runs(const char* isa) {
  if (same(isa, "scalar")) return true;
#if defined(__x86_64__) || defined(__i386__)
  // The explicit init makes the query safe even when the first kernel runs during static
  // initialisation. The feature lists are those of KAV_TARGET_* in kernel_targets.h.
  __builtin_cpu_init();
  if (same(isa, "sse41")) return __builtin_cpu_supports("sse4.1");
  if (same(isa, "avx2")) return __builtin_cpu_supports("avx2");
  if (same(isa, "avx512")) {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
  }
#endif
#if defined(__aarch64__)
  // Advanced SIMD is part of every AArch64 processor.
  if (same(isa, "neon")) return true;
#endif
  return false;
}

}  // namespace

bool kernel_isa_available(const char* isa) {
  if (isa == nullptr) return false;
  const int width = width_of(isa);
  if (width < 0 || width > widest_allowed.load(std::memory_order_relaxed)) return false;
  return processor_runs(isa);
}

bool limit_kernel_isa(const char* widest) {
  const int width = widest == nullptr ? -1 : width_of(widest);
  if (width < 0) return false;
  widest_allowed.store(width, std::memory_order_relaxed);
  return true;
}

const char* kernel_isa_requirement(const char* isa) {
  if (isa == nullptr) return "an instruction set";
  if (same(isa, "sse41")) return "an x86-64 processor with SSE4.1";
  if (same(isa, "avx2")) return "an x86-64 processor with AVX2";
  if (same(isa, "avx512")) return "an x86-64 processor with AVX2 and AVX-512 F, BW, VL and VBMI";
  if (same(isa, "neon")) return "an AArch64 processor (Advanced SIMD)";
  return "an instruction set this build has no kernels for";
}

}  // namespace kav_kernels
