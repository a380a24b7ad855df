#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (as root), builds the library and the scene-detect tool, and
# runs the tool over the sample pictures in samples/ and the labelled photographs in
# tests/real_models/pictures, printing what the detector reports for each. It runs with the real
# models that scripts/prepare_models.py makes from public pretrained networks (downloaded on the
# first run, cached after), or with the demo models when they cannot be had.
# Arguments, when given, replace the pictures: bash scripts/run.sh --json ~/Pictures
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)" --target scene-detect
models=()
if python3 scripts/prepare_models.py --out build/models/real; then
  models=(--models build/models/real)
else
  echo "run.sh: the real models could not be prepared; running with the demo models" >&2
fi
if [ "$#" -eq 0 ]; then
  set -- samples tests/real_models/pictures
fi
exec build/default/bin/scene-detect "${models[@]}" "$@"
