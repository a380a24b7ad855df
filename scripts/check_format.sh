#!/usr/bin/env bash
# Fails when a C or C++ file differs from what .clang-format makes of it. The generated taxonomy
# documents (and the detector's label document) are written by their generator and left out.
# With --fix, formats the files in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.cc' '*.hpp' '*.c' |
  grep -v -e '/data/generated/' -e 'net/get_json_str_object_detector\.cpp$')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run --Werror "${files[@]}"
  echo "check_format: ${#files[@]} files as .clang-format writes them"
fi
