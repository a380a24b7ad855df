#!/usr/bin/env bash
# Installs everything the host build, the tests and the benchmarks need, from Debian's packages only.
# Run as root on Debian 12. Safe to run again: apt-get skips what is already there.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps.sh: run as root (apt-get needs it)" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libopencv-dev libopencv-dnn-dev
  nlohmann-json3-dev
  android-liblog-dev
  libgtest-dev libgmock-dev
  libbenchmark-dev
  libyuv-dev
  python3 python3-onnx python3-numpy python3-venv
)
# The Java binding's classes and its check need a JDK; any installed one will do.
command -v javac >/dev/null 2>&1 || packages+=(default-jdk-headless)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
