#!/usr/bin/env bash
# Whole-process timings, paired: kalmeron-render on one thread and on every
# core against the x87 yardstick (one thread), on the parallel benchmark's
# pictures, 0, 0, 0, 0, 0 and 257, 2, 4, 2, 4; medians of RUNS runs, with
# the peak resident set of kalmeron-render. The targets, with times to the
# microsecond and whether each is met: bench/targets.sh.
# Not a test: `bench/renderTimes.sh BUILD_DIR [RUNS]`.
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [RUNS]}
runs=${2:-3}
cores=$(nproc)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Prints "SECONDS KILOBYTES", the medians over the runs.
measure() {
  for ((i = 0; i < runs; ++i)); do
    /usr/bin/time -f '%e %M' -o "$out/t" "$@" >/dev/null 2>&1 || true
    cat "$out/t"
  done | sort -n | awk '{ s[NR] = $1; m[NR] = $2 } END { print s[int((NR + 1) / 2)], m[int((NR + 1) / 2)] }'
}

echo "median of $runs runs; $cores cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-24s %9s %9s %9s %7s %7s %7s %9s %9s\n' picture x87 one all 'x87/1' 'x87/N' '1/N' 'RSS 1' 'RSS N'
for p in "1 2 4 2 4" "255 2 4 2 4" "1 -3 12 -3 12" "1 -4.5 40 -4.5 40" "0 -3.5 4 -3.5 4" "0 0 0 0 0" "257 2 4 2 4"; do
  read -r x87 _ < <(measure "$build/x87Yardstick" $p)
  read -r one rssOne < <(measure "$build/kalmeron-render" --threads 1 -o "$out/p.png" -- $p)
  read -r all rssAll < <(measure "$build/kalmeron-render" --threads "$cores" -o "$out/p.png" -- $p)
  awk -v p="$p" -v x="$x87" -v o="$one" -v a="$all" -v r1="$rssOne" -v rn="$rssAll" 'BEGIN {
    printf "%-24s %8.2fs %8.2fs %8.2fs %6.1fx %6.1fx %6.1fx %7.1fMB %7.1fMB\n", p, x, o, a,
      (o > 0 ? x / o : 0), (a > 0 ? x / a : 0), (a > 0 ? o / a : 0), r1 / 1024, rn / 1024 }'
done
