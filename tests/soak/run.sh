#!/usr/bin/env bash
# Builds the soak program in an address/undefined-sanitizer build and runs it.
#
#   tests/soak/run.sh [frames, default 10000]
#
# SD_SOAK_BUILD_DIR picks the build directory (default build/soak-asan); SD_SOAK_JOBS the build
# parallelism (default 4).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${SD_SOAK_BUILD_DIR:-$root/build/soak-asan}
san="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# A fresh machine gets the project's packages first.
if [ "$(id -u)" -eq 0 ]; then bash "$root/scripts/install-deps.sh"; fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSD_BUILD_BENCH=OFF -DSD_BUILD_TOOLS=OFF \
    "-DCMAKE_CXX_FLAGS=$san" "-DCMAKE_C_FLAGS=$san" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
    "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined"
fi
cmake --build "$build" --target soak kelvra_host -j"${SD_SOAK_JOBS:-4}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Under the sanitizers dlopen runs from the interceptor, whose run path is not the program's.
LD_LIBRARY_PATH="$build/lib" "$build/bin/soak" "${1:-10000}"
