#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (as root), builds every configuration and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)

# No engine file includes from a layer above its own (the order is in src/layers.txt).
python3 scripts/check_layers.py

for preset in default asan; do
  echo "=== ${preset}: configure and build"
  cmake --preset "${preset}"
  cmake --build --preset "${preset}" -j "${jobs}"
  echo "=== ${preset}: tests"
  ctest --preset "${preset}" -j "${jobs}"
done

# The threading tests once more under the thread sanitizer (only what they need is built).
echo "=== tsan: configure, build and run the threading tests"
cmake --preset tsan
cmake --build --preset tsan -j "${jobs}" --target system_threading system_core tagger_factory_test tagger_versions_test kelvra_host
ctest --preset tsan -j "${jobs}"

bash scripts/test-aarch64.sh
