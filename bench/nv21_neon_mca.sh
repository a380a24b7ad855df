#!/usr/bin/env bash
# Throughput estimate of the NEON NV21 kernel's inner loop (one step: 16 columns of a row pair, 32
# pixels) on two phone cores, from the cross compiler's own code for it at the build's flags.
# Needs g++-aarch64-linux-gnu (scripts/test-aarch64.sh installs it) and Debian's llvm (llvm-mca).
set -euo pipefail
cd "$(dirname "$0")/.."
mca=$(command -v llvm-mca || command -v llvm-mca-14)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
aarch64-linux-gnu-g++ -std=c++17 -O2 -ffp-contract=off -Isrc/engine/jni -S \
  src/engine/jni/image/kernels/nv21_kernel_neon.cpp -o "$work/kernel.s"
# The loop: from the label that a later conditional branch jumps back to, to that branch.
awk '/^_ZN12kav_arm_neon6detail21nv21_single_rows_neon/,/\.cfi_endproc/' "$work/kernel.s" |
  awk '!/^[ \t]*\.(cfi|p2align)/' |
  awk '/^\.L[0-9]+:/ {seen[substr($1, 1, length($1) - 1)] = NR}
       {line[NR] = $0}
       /^[ \t]*b(gt|ne|lt|cc|hi|ge|le|eq|lo|ls)[ \t]+\.L/ && ($2 in seen) {from = seen[$2]; to = NR}
       END {for (i = from + 1; i <= to; ++i) print line[i]}' > "$work/loop.s"
{ echo '# LLVM-MCA-BEGIN nv21_neon_step'; cat "$work/loop.s"; echo '# LLVM-MCA-END'; } > "$work/region.s"
echo "inner loop: $(grep -c . "$work/loop.s") instructions per 32 pixels"
for cpu in cortex-a76 cortex-a55; do
  echo "=== $cpu"
  "$mca" -mtriple=aarch64 -mcpu="$cpu" -iterations=1000 "$work/region.s" | sed -n '/^Iterations/,/^Block RThroughput/p'
done
