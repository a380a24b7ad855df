#!/usr/bin/env bash
# The real models end to end: prepared from the hub (or the preparation cache), converted output
# checked against onnxruntime, and the labelled photographs scored through scene-detect.
# Usage: bash tests/real_models/check.sh BUILD_DIR   (BUILD_DIR holds bin/scene-detect)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/default}
out=${build}/models/real
cache=${SCENE_DETECTOR_PREPARE_CACHE:-${HOME}/.cache/scene-detector/prepare}

start=$(date +%s)
python3 scripts/prepare_models.py --out "${out}" --cache "${cache}"
echo "real models: prepared in $(( $(date +%s) - start )) s"

# A damaged cached download is noticed and fetched again (in private caches).
"${cache}/venv/bin/python" tests/real_models/check_downloads.py

pictures=tests/real_models/pictures
"${cache}/venv/bin/python" tests/real_models/check_conversion.py "${out}" \
  "${pictures}/chelsea.jpg" "${pictures}/astronaut.jpg" "${pictures}/page.jpg" "${pictures}/weir.jpg" \
  "${pictures}/horses.jpg" "${pictures}/coffee.jpg"

# The boxes the library reports against the source detector's own.
"${cache}/venv/bin/python" tests/real_models/check_boxes.py "${out}" "${build}/bin/scene-detect" \
  "${pictures}/coffee.jpg" "${pictures}/farm_dog.jpg" "${pictures}/kitten.jpg" "${pictures}/motorcycle.jpg" \
  "${pictures}/sheep.jpg"

# The floor is the share measured with the default classifier (SigLIP B/16) and the detector
# (36 of 47 pictures, 76.6 %).
report=$("${build}/bin/scene-detect" --models "${out}" --eval tests/real_models/labels.tsv --no-progress)
echo "${report}"
read -r hits total < <(echo "${report}" | sed -n 's#^accuracy: \([0-9]*\)/\([0-9]*\) .*#\1 \2#p')
if [ -z "${total:-}" ] || (( hits * 100 < total * 76 )); then
  echo "real models: accuracy below the floor of 76 %" >&2
  exit 1
fi
