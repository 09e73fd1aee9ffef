#!/usr/bin/env bash
# What bounds the lanes' sum step, without performance counters: the sum
# loop of each x86 target, compiled as the build compiles it, through
# llvm-mca (Debian's llvm package) for a few CPU models. It prints each
# target's loop size (instructions, mask operations, stack accesses) and
# llvm-mca's cycles an iteration, its resource and dependency shares, and
# its cycles a lane-step. docs/laneFloor.md sets them against laneBench.
# Not a test: `bench/laneLoopMca.sh [CPU ...]` from the source tree
# (default: icelake-server skylake-avx512 znver3; a CPU without AVX-512
# is given the AVX2 loop alone).
set -euo pipefail
cd "$(dirname "$0")/.."
mca=$(command -v llvm-mca-15 || command -v llvm-mca || command -v llvm-mca-14 || true)
[[ -n $mca ]] || { echo "$0: no llvm-mca (Debian's llvm package)" >&2; exit 2; }
cpus=("$@")
((${#cpus[@]})) || cpus=(icelake-server skylake-avx512 znver3)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"${CXX:-c++}" -std=c++20 -O2 -DNDEBUG -fno-math-errno -ffp-contract=off -I. -S -g0 \
  -o "$out/lanes.s" renderer/fastScan/private/pointLanes.cpp
# Each target's loop: from the head of the longest conditional jump back
# within its sumSteps to that jump, the rare paths (placed out of line)
# left out.
python3 - "$out" <<'EOF'
import re, sys
out = sys.argv[1]
src = open(out + '/lanes.s').read().split('\n')
for target, lanes in (('AVX3', 8), ('AVX2', 4)):
    name = '_ZN8kalmeron%dN_%s8sumStepsERKNS_10LanePointsEPKNS0_6SumRunEi' % (len(target) + 2, target)
    start = src.index(name + ':')
    end = next(i for i in range(start, len(src)) if src[i].startswith('\t.size\t' + name))
    body = src[start:end]
    labels = {l[:-1]: i for i, l in enumerate(body) if re.match(r'^\.L\d+:$', l)}
    best = None
    for i, l in enumerate(body):
        m = re.match(r'\t(j\w+)\t(\.L\d+)$', l)
        if m and m.group(1) != 'jmp' and labels.get(m.group(2), i) < i:
            if best is None or i - labels[m.group(2)] > best[1] - best[0]:
                best = (labels[m.group(2)], i)
    loop = body[best[0]:best[1] + 1]
    code = [l.split()[0] for l in loop if l.startswith('\t') and not l.startswith('\t.')]
    open('%s/%s.s' % (out, target), 'w').write('\n'.join(loop) + '\n')
    open('%s/%s.lanes' % (out, target), 'w').write('%d\n' % (lanes * (2 if target == 'AVX3' else 4)))
    print('%s loop: %d instructions, %d mask operations, %d stack accesses'
          % (target, len(code), sum(c.startswith('k') for c in code), sum('rsp' in l for l in loop)))
EOF
for cpu in "${cpus[@]}"; do
  for target in AVX3 AVX2; do
    report=$("$mca" -mcpu="$cpu" -iterations=200 -bottleneck-analysis -timeline=false -instruction-info=false \
      -resource-pressure=false "$out/$target.s" 2>&1) || continue  # no AVX-512 on this model
    cycles=$(awk '/^Total Cycles:/ { print $3 / 200 }' <<<"$report")
    lanes=$(cat "$out/$target.lanes")
    printf '%s on %s: %.0f cycles an iteration of %d lane-steps, %.1f a lane-step; %s; %s\n' \
      "$target" "$cpu" "$cycles" "$lanes" "$(awk -v c="$cycles" -v l="$lanes" 'BEGIN { print c / l }')" \
      "$(grep -m1 'Resource Pressure' <<<"$report" | tr -s ' ')" "$(grep -m1 'Data Dependencies' <<<"$report" | tr -s ' ')"
  done
done
