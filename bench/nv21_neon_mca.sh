#!/usr/bin/env bash
# Throughput estimates of the NEON kernels' inner loops on two phone cores, from the cross
# compiler's own code for them at the build's flags: the NV21 conversion (one step: 16 columns of a
# row pair, 32 pixels; or 16 columns of one row, 16 pixels, for the rows read without the other of
# their pair; both in the byte form, which every block takes but those holding one of the few
# chroma pairs that send it to the float form) and the two bilinear passes of the network inputs (16 and 8 channel values a
# step), with what the passes cost per 1920 x 1080 frame at orientations 0 and 90 (the four inputs
# of network_input_bench: the crop at 224 x 224, mirrored at 224 x 224, at 300 x 300, its middle
# 40 % at 224 x 224), and the darkness decision's gray counts (16 pixels a step), with what they cost
# for the share of a crop a lit frame reads.
# Needs g++-aarch64-linux-gnu (scripts/test-aarch64.sh installs it), Debian's llvm (llvm-mca), and
# the host compiler with OpenCV (for the element counts, from the resize's own taps; its headers
# also serve the gray reference's cross compile).
set -euo pipefail
cd "$(dirname "$0")/.."
mca=$(command -v llvm-mca || command -v llvm-mca-14)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The loop of a function: from the label that a later conditional branch jumps back to, to that
# branch.
loop_of() {
  awk -v sym="^$1" '$0 ~ sym, /\.cfi_endproc/' "$2" |
    awk '!/^[ \t]*\.(cfi|p2align)/' |
    awk '/^\.L[0-9]+:/ {seen[substr($1, 1, length($1) - 1)] = NR}
         {line[NR] = $0}
         /^[ \t]*(b\.?(gt|ne|lt|cc|hi|ge|le|eq|lo|ls)|cbnz|cbz)[ \t]+/ {t = $NF; if (t in seen) {from = seen[t]; to = NR}}
         END {for (i = from + 1; i <= to; ++i) print line[i]}'
}

# The innermost loop of a function: the first conditional branch back to a label before it (a
# kernel whose vector loop sits inside a loop of chunks).
inner_loop_of() {
  awk -v sym="^$1" '$0 ~ sym, /\.cfi_endproc/' "$2" |
    awk '!/^[ \t]*\.(cfi|p2align)/' |
    awk '/^\.L[0-9]+:/ {seen[substr($1, 1, length($1) - 1)] = NR}
         {line[NR] = $0}
         /^[ \t]*(b\.?(gt|ne|lt|cc|hi|ge|le|eq|lo|ls)|cbnz|cbz)[ \t]+/ {t = $NF; if (!to && (t in seen)) {from = seen[t]; to = NR}}
         END {for (i = from + 1; i <= to; ++i) print line[i]}'
}

# The path a loop of a function takes when it calls nothing: from the target of the function's first
# backward branch, the shortest way back to it through instructions that are not calls (the NV21
# kernels' steps with every block in the byte form, their float form being a call). GCC prints a
# byte vector's negative immediates sign-extended to 64 bits, which llvm-mca's assembler refuses.
hot_loop_of() {
  awk -v sym="^$1" '$0 ~ sym, /\.cfi_endproc/' "$2" | python3 -c '
import re, sys
lines = [l.split("//")[0].rstrip() for l in sys.stdin.read().splitlines()[1:]]
code, labels = [], {}
for l in lines:
    m = re.match(r"^(\.L\w+):", l)
    if m:
        labels[m.group(1)] = len(code)
    elif l.strip() and not l.strip().startswith("."):
        code.append(l)
def target(i):
    t = code[i].split()[-1]
    return labels.get(t)
def is_branch(i):
    return re.match(r"\s*(b(\.?(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le))?|cbn?z|tbn?z)\s", code[i]) is not None
head = next(target(i) for i in range(len(code)) if is_branch(i) and target(i) is not None and target(i) <= i)
def successors(i):
    op = code[i].split()[0]
    if op in ("ret", "bl") or op.startswith("bl"):
        return []
    if is_branch(i):
        t = target(i)
        return [t] if op == "b" else [i + 1, t]
    return [i + 1]
came = {head: None}
queue = [head]
end = None
while queue and end is None:
    i = queue.pop(0)
    for j in successors(i):
        if j == head:
            end = i
            break
        if j is not None and j < len(code) and j not in came:
            came[j] = i
            queue.append(j)
path = []
i = end
while i is not None:
    path.append(code[i])
    i = came[i]
print("\n".join(reversed(path)))
' | sed -E 's/(movi[[:space:]]+v[0-9]+\.(8b|16b),[[:space:]]*)0xffffffffffffff([0-9a-f]{2})/\10x\3/'
}

# Cycles per iteration of a loop on a core (llvm-mca's total over 1000 iterations, / 1000).
cycles_of() {
  { echo "# LLVM-MCA-BEGIN $2"; cat "$1"; echo '# LLVM-MCA-END'; } > "$work/region.s"
  "$mca" -mtriple=aarch64 -mcpu="$3" -iterations=1000 "$work/region.s" | awk '/^Total Cycles:/ {print $3 / 1000}'
}

report() {  # loop file, name, unit
  echo "$2: $(grep -c . "$1") instructions per $3"
  for cpu in cortex-a76 cortex-a55; do
    echo "=== $cpu"
    { echo "# LLVM-MCA-BEGIN $2"; cat "$1"; echo '# LLVM-MCA-END'; } > "$work/region.s"
    "$mca" -mtriple=aarch64 -mcpu="$cpu" -iterations=1000 "$work/region.s" | sed -n '/^Iterations/,/^Block RThroughput/p'
  done
}

aarch64-linux-gnu-g++ -std=c++17 -O2 -ffp-contract=off -Isrc/engine/jni -S \
  src/engine/jni/image/kernels/nv21_kernel_neon.cpp -o "$work/kernel.s"
hot_loop_of _ZN12kav_arm_neon6detail21nv21_single_rows_neon "$work/kernel.s" > "$work/loop.s"
report "$work/loop.s" nv21_neon_step "32 pixels"
hot_loop_of _ZN12kav_arm_neon6detail20nv21_single_row_neon "$work/kernel.s" > "$work/row.s"
report "$work/row.s" nv21_neon_row_step "16 pixels"

# The NV12 row-pair kernel (one step: 16 columns of a row pair, 32 pixels, the unit of the NV21
# step above), and what its steps cost per 1920 x 1080 frame converted whole.
aarch64-linux-gnu-g++ -std=c++17 -O2 -ffp-contract=off -Isrc/engine/jni -S \
  src/engine/jni/image/kernels/nv12_kernel_neon.cpp -o "$work/nv12.s"
loop_of _ZN11kav_kernels14nv12_rows_neon "$work/nv12.s" > "$work/nv12_loop.s"
report "$work/nv12_loop.s" nv12_neon_step "32 pixels"
for cpu in cortex-a76 cortex-a55; do
  awk -v cpu="$cpu" -v s="$(cycles_of "$work/nv12_loop.s" nv12_neon_step "$cpu")" \
    -v n="$(cycles_of "$work/loop.s" nv21_neon_step "$cpu")" 'BEGIN {
      printf "%s: NV12 step %.2f cycles (NV21 %.2f), a 1920x1080 frame %.2f M cycles (NV21 %.2f M)\n",
             cpu, s, n, 1920 * 1080 / 32 * s / 1e6, 1920 * 1080 / 32 * n / 1e6 }'
done

aarch64-linux-gnu-g++ -std=c++17 -O2 -ffp-contract=off -Isrc/engine/jni -S \
  src/engine/jni/image/kernels/resize_rows_kernel_neon.cpp -o "$work/resize.s"
loop_of _ZN11kav_kernels18blend_columns_neon "$work/resize.s" > "$work/columns.s"
loop_of _ZN11kav_kernels21blend_rows_float_neon "$work/resize.s" > "$work/rows.s"
report "$work/columns.s" blend_columns_neon "16 channel values"
report "$work/rows.s" blend_rows_float_neon "8 channel values"
# The horizontal pass straight from the converted camera rows, as a frame's 4:2:0 inputs make it:
# one step is one destination column of two crop rows (6 channel values), unturned from two camera
# rows at one offset, turned a quarter from two camera rows at two neighbouring columns.
loop_of _ZN11kav_kernels20blend_taps_rows_neon "$work/resize.s" > "$work/taps_rows.s"
loop_of _ZN11kav_kernels22blend_across_pair_neon "$work/resize.s" > "$work/across_pair.s"
report "$work/taps_rows.s" blend_taps_rows_neon "destination column of two crop rows"
report "$work/across_pair.s" blend_across_pair_neon "destination column of two crop rows"

aarch64-linux-gnu-g++ -std=c++17 -O2 -ffp-contract=off -Isrc/engine/jni -S \
  src/engine/jni/image/kernels/gray_stats_kernel_neon.cpp -o "$work/gray.s"
inner_loop_of _ZN11kav_kernels15gray_stats_neon "$work/gray.s" > "$work/gray_loop.s"
report "$work/gray_loop.s" gray_stats_neon "16 pixels"
# The scalar reference beside it (one pixel a step), for the gain.
aarch64-linux-gnu-g++ -std=c++17 -O2 -ffp-contract=off -Isrc/engine/jni -Iinclude $(pkg-config --cflags opencv4) -S \
  src/engine/jni/image/kernels/gray_stats_kernel_scalar.cpp -o "$work/gray_scalar.s"
loop_of _ZN11kav_kernels17gray_stats_scalar "$work/gray_scalar.s" > "$work/gray_scalar_loop.s"
echo "=== the darkness decision of a lit frame: 2 % of the crop's pixels, the fewest that can decide it"
for cpu in cortex-a76 cortex-a55; do
  g=$(cycles_of "$work/gray_loop.s" gray_stats_neon "$cpu")
  s=$(cycles_of "$work/gray_scalar_loop.s" gray_stats_scalar "$cpu")
  awk -v cpu="$cpu" -v g="$g" -v s="$s" 'BEGIN {
    printf "%s: neon %.2f cycles a pixel, the scalar reference %.2f (%.1f x)\n", cpu, g / 16, s, s * 16 / g
    printf "%s: 1440x1080 crop %.0f cycles, 4000x3000 crop %.0f cycles (neon; vector rate throughout)\n", cpu,
           0.02 * 1440 * 1080 * g / 16, 0.02 * 4000 * 3000 * g / 16 }'
done

# The channel values each pass weighs for the four inputs, from the taps themselves: the
# horizontal pass runs once per crop row read, the vertical one once per input row.
cat > "$work/count.cpp" <<'CPP'
#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>
#include "image/resize_taps.h"
// Crop rows the taps of an input read (each once), for a region of the given rows.
static long rows_read(int region_rows, int out_rows) {
  const ResizeTaps t = ResizeTaps::rows(region_rows, out_rows);
  long n = 0;
  int last = -1;
  for (int d = 0; d < out_rows; ++d) {
    for (int r : {t.first[d], t.second[d]}) {
      if (r > last) { ++n; last = r; }
    }
  }
  return n;
}
// Camera lines (rows, or turned, columns) the taps along an axis starting at origin read.
static std::vector<int> lines_read(const ResizeTaps& t, int origin) {
  std::vector<int> lines;
  for (std::size_t d = 0; d < t.first.size(); ++d) {
    for (int v : {t.first[d], t.second[d]}) {
      if (lines.empty() || origin + v > lines.back()) lines.push_back(origin + v);
    }
  }
  return lines;
}
// Of the camera row pairs those lines fall in: how many have both rows read, how many one.
static void pairs_read(const std::vector<int>& lines, long& both, long& lone) {
  both = lone = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i + 1 < lines.size() && lines[i + 1] >> 1 == lines[i] >> 1) {
      ++both;
      ++i;
    } else {
      ++lone;
    }
  }
}
int main() {
  for (int o : {0, 90}) {
    const int cw = o == 0 ? 1440 : 1080;
    const int ch = o == 0 ? 1080 : 1440;
    struct Input { int x, y, rw, rh, w, h; };
    const Input inputs[] = {{0, 0, cw, ch, 224, 224}, {0, 0, cw, ch, 224, 224}, {0, 0, cw, ch, 300, 300},
                            {cw * 3 / 10, ch * 3 / 10, cw * 4 / 10, ch * 4 / 10, 224, 224}};
    long columns = 0, rows = 0, pixels = 0, pair_pixels = 0, lone_pixels = 0;
    // The frame's pair cache converts each pair once, whole, over the widest span any input asks.
    std::map<int, std::pair<int, int>> kept;
    for (const Input& in : inputs) {
      columns += rows_read(in.rh, in.h) * 3L * in.w;
      rows += 3L * in.w * in.h;
      // Unturned a camera row pair is converted over the region's columns; turned, over its rows.
      const bool turned = o != 0;
      const std::vector<int> lines = turned ? lines_read(ResizeTaps::columns(in.rw, in.w), in.x)
                                            : lines_read(ResizeTaps::rows(in.rh, in.h), in.y);
      const long along = turned ? in.rh : in.rw;
      long both = 0, lone = 0;
      pairs_read(lines, both, lone);
      pixels += (both + lone) * 2L * along;
      pair_pixels += both * 2L * along;
      lone_pixels += lone * along;
      const int from = turned ? in.y : in.x;
      for (int line : lines) {
        auto it = kept.emplace(line >> 1, std::make_pair(from, from + static_cast<int>(along))).first;
        it->second.first = std::min(it->second.first, from);
        it->second.second = std::max(it->second.second, from + static_cast<int>(along));
      }
    }
    long cached = 0;
    for (const auto& k : kept) cached += 2L * (k.second.second - k.second.first);
    std::printf("%d %ld %ld %ld %ld %ld %ld\n", o, columns, rows, pixels, pair_pixels, lone_pixels, cached);
  }
}
CPP
g++ -std=c++17 -O1 -Isrc/engine/jni $(pkg-config --cflags opencv4) "$work/count.cpp" \
  src/engine/jni/image/resize_taps.cpp src/engine/jni/image/kernels/resize_rows_kernel_scalar.cpp \
  src/engine/jni/image/kernels/resize_rows_kernel_avx2.cpp src/engine/jni/image/kernels/kernel_paths.cpp \
  -o "$work/count" $(pkg-config --libs opencv4)
echo "=== the four inputs of a 1920x1080 frame (cycles: llvm-mca's per iteration times the iterations)"
for cpu in cortex-a76 cortex-a55; do
  v=$(cycles_of "$work/loop.s" nv21_neon_step "$cpu")
  s=$(cycles_of "$work/row.s" nv21_neon_row_step "$cpu")
  c=$(cycles_of "$work/columns.s" blend_columns_neon "$cpu")
  r=$(cycles_of "$work/rows.s" blend_rows_float_neon "$cpu")
  t0=$(cycles_of "$work/taps_rows.s" blend_taps_rows_neon "$cpu")
  t90=$(cycles_of "$work/across_pair.s" blend_across_pair_neon "$cpu")
  "$work/count" | while read -r o columns rows pixels pair_pixels lone_pixels cached; do
    t=$([ "$o" = 0 ] && echo "$t0" || echo "$t90")
    awk -v cpu="$cpu" -v o="$o" -v n="$columns" -v m="$rows" -v p="$pixels" -v pp="$pair_pixels" -v lp="$lone_pixels" \
        -v k="$cached" -v v="$v" -v s="$s" -v c="$c" -v r="$r" -v t="$t" 'BEGIN {
      printf "%s orientation %d: NV21 by pairs %d pixels %.2f M cycles; pairs read whole %d pixels and lone rows %d pixels %.2f M; horizontal %d values %.2f M from a grid, %.2f M from the camera rows; vertical %d values %.2f M\n",
             cpu, o, p, p / 32 * v / 1e6, pp, lp, (pp / 32 * v + lp / 16 * s) / 1e6, n, n / 16 * c / 1e6, n / 6 * t / 1e6,
             m, m / 8 * r / 1e6
      printf "%s orientation %d as the library makes them: the frame pair cache %d pixels %.2f M, the pass from the camera rows %.2f M, vertical %.2f M: %.2f M cycles\n",
             cpu, o, k, k / 32 * v / 1e6, n / 6 * t / 1e6, m / 8 * r / 1e6, (k / 32 * v + n / 6 * t + m / 8 * r) / 1e6 }'
  done
done
