#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (as root), builds the library and runs the main job: the
# end-to-end example, which drives the detector through its C entry point over sample frames.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)"
exec build/default/bin/end_to_end_example "$@"
