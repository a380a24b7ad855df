#pragma once

// The instruction sets of the vector kernels, each spelled once. A kernel is built for its set on a
// per-function basis (GCC and Clang alike), so the rest of the library keeps the baseline and one
// binary runs on any processor of the architecture; kernel_isa_available (kernel_paths.h) answers at
// run time, under the same name, whether the processor has everything a set asks for.
#if defined(__x86_64__) || defined(__i386__)
#define KAV_TARGET_SSE41 __attribute__((target("sse4.1")))
#define KAV_TARGET_AVX2 __attribute__((target("avx2")))
// One AVX-512 level for every family: the byte permutes need BW and VBMI, the 256-bit forms of the
// AVX2 block kernels VL. Processors with some of these but not all take the AVX2 paths.
#define KAV_TARGET_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi")))
#endif
