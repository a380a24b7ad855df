#!/usr/bin/env bash
# Cross builds the library and every test program for aarch64 Linux and runs the tests under
# qemu-aarch64 through CTest: the way the Arm code paths (NEON) are tested on an x86-64 machine.
# Installs the cross toolchain, the emulator and the arm64 packages first (as root, Debian 12).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
  echo "test-aarch64.sh: run as root (apt-get needs it)" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
# Only the OpenCV modules below install beside the host's full OpenCV; they bring no CMake
# configuration, so the project finds their headers and libraries itself when cross compiling.
packages=(
  g++-aarch64-linux-gnu qemu-user
  libc6:arm64 libstdc++6:arm64
  libopencv-core-dev:arm64 libopencv-imgproc-dev:arm64 libopencv-dnn-dev:arm64
  nlohmann-json3-dev
  libgtest-dev:arm64 libgmock-dev:arm64
  android-liblog-dev:arm64
)

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  dpkg --add-architecture arm64
  apt-get update
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

jobs=${SD_JOBS:-$(nproc)}
echo "=== aarch64: configure and build"
cmake --preset aarch64
cmake --build --preset aarch64 -j "${jobs}"
# Android devices with 16 KB pages load only libraries whose segments are aligned for them. The
# library is linked for exactly that, as for Android (Debian's cross linker would give 64 KB by
# itself, NDK linkers before r28 4 KB), so anything else means the link option was lost.
echo "=== aarch64: 16 KB page alignment of the library"
lib=$(readlink -f build/aarch64/lib/libscene_detector.so)
aligns=$(readelf -lW "${lib}" | awk '$1 == "LOAD" { print $NF }')
[ -n "${aligns}" ] || { echo "aarch64: no LOAD segments in ${lib}" >&2; exit 1; }
for a in ${aligns}; do
  if (( a != 0x4000 )); then
    echo "aarch64: ${lib} has a LOAD segment aligned to ${a}, not 16 KB (0x4000)" >&2
    exit 1
  fi
done
echo "LOAD segments aligned to: ${aligns//$'\n'/ }"
echo "=== aarch64: tests (emulated)"
ctest --preset aarch64 -j "${jobs}"
