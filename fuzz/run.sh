#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", clang) and runs each for a fixed time.
#
#   fuzz/run.sh [seconds per target, default 60] [target ...]
#
# Targets: camera_metadata model_info network_outputs network_decoders frames taxonomy c_execute
# (default: all).
# New inputs go to <build>/fuzz-work/<target> (the committed corpus under fuzz/corpus/<target> is
# read, never written); findings go to <build>/fuzz-artifacts/<target>/. Environment:
#   SD_FUZZ_BUILD_DIR  build directory (default build/fuzz, the preset's)
#   SD_FUZZ_JOBS       build parallelism (default 4)
#   SD_FUZZ_NO_BUILD   set to skip configuring and building
# Exit status: 0 when no target reported a finding.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${SD_FUZZ_BUILD_DIR:-$root/build/fuzz}
seconds=${1:-60}
shift || true
all=(camera_metadata model_info network_outputs network_decoders frames taxonomy c_execute)
if [ "$#" -gt 0 ]; then targets=("$@"); else targets=("${all[@]}"); fi

if [ -z "${SD_FUZZ_NO_BUILD:-}" ]; then
  # A fresh machine: the project's packages, then clang with its fuzzer and sanitizer runtimes.
  if [ "$(id -u)" -eq 0 ]; then
    bash "$root/scripts/install-deps.sh"
    installed=$(dpkg-query -W -f='${Status}\n' clang libclang-rt-14-dev 2>/dev/null | grep -c 'install ok installed' || true)
    if [ "$installed" -ne 2 ]; then
      apt-get update
      DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends clang libclang-rt-14-dev
    fi
  fi
  if [ ! -f "$build/CMakeCache.txt" ]; then
    if [ "$build" = "$root/build/fuzz" ]; then
      cmake --preset fuzz -S "$root"
    else
      echo "run.sh: $build is not configured (configure it like the fuzz preset)" >&2
      exit 2
    fi
  fi
  bins=()
  for t in "${targets[@]}"; do bins+=("${t}_fuzzer"); done
  cmake --build "$build" --target "${bins[@]}" kelvra_host -j"${SD_FUZZ_JOBS:-4}"
fi

# The sanitizer runtime is a shared object here (the engine's shared objects are linked with no
# undefined symbols); libFuzzer's own C++ library lands ahead of it in the load order.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}:verify_asan_link_order=0
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
summary=()
for t in "${targets[@]}"; do
  bin="$build/bin/${t}_fuzzer"
  work="$build/fuzz-work/$t"
  artifacts="$build/fuzz-artifacts/$t"
  log="$build/fuzz-logs/$t.log"
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  # The network-output target links the scriptable runtime; the others load the host runtime.
  if [ "$t" = network_outputs ]; then libdir="$build/lib/fuzzrt"; else libdir="$build/lib"; fi
  echo "=== $t: ${seconds}s"
  set +e
  LD_LIBRARY_PATH="$libdir" "$bin" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$root/fuzz/corpus/$t" >"$log" 2>&1
  rc=$?
  set -e
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || true)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || true)
  rss=$(grep -o 'stat::peak_rss_mb: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  if [ "$rc" -ne 0 ]; then
    status=1
    summary+=("$t: FINDING (exit $rc), see $log and $artifacts/")
    grep -E 'ERROR: |SUMMARY: |runtime error|fuzz expectation failed' "$log" | head -5 || true
  else
    summary+=("$t: ${execs:-?} executions, cov ${cov:-?}, features ${ft:-?}, peak RSS ${rss:-?} MB, no finding")
  fi
done
echo
printf '%s\n' "${summary[@]}"
exit "$status"
