#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (as root), builds the library and the scene-detect tool, and
# runs the tool over the sample pictures in samples/, printing what the detector reports for each.
# Arguments, when given, replace the sample directory: bash scripts/run.sh --json ~/Pictures
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)" --target scene-detect
if [ "$#" -eq 0 ]; then
  set -- samples
fi
exec build/default/bin/scene-detect "$@"
