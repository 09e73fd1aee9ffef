#!/usr/bin/env bash
# kalmeron-render's posters: the time and the peak resident set of one
# picture at --scale 1, 8 and 32 (20480 x 15360), on every core, written to
# a file as the rows are settled. The peak must stay under 64 MB at every
# scale: the rows go out as they come, and only the scan's ring grows with
# the cores. Not a test: `bench/posterBench.sh BUILD_DIR [FIRSTSTEP X1 X2 Y1 Y2]`
# (default 1 2 4 2 4, some 3 minutes at scale 32 on 15 idle cores).
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [FIRSTSTEP X1 X2 Y1 Y2]}
shift
picture=("$@")
[[ $# -gt 0 ]] || picture=(1 2 4 2 4)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo "kalmeron-render ${picture[*]}; $(nproc) cores; load before $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-6s %12s %10s %10s %10s\n' scale pixels seconds 'peak RSS' 'file'
status=0
for scale in 1 8 32; do
  /usr/bin/time -f '%e %M' -o "$out/t" "$build/kalmeron-render" -q --scale "$scale" -o "$out/p.png" -- "${picture[@]}"
  read -r seconds kilobytes <"$out/t"
  awk -v s="$scale" -v t="$seconds" -v k="$kilobytes" -v f="$(stat -c %s "$out/p.png")" 'BEGIN {
    printf "%-6d %5dx%-6d %9.2fs %8.1fMB %8.2fMB\n", s, 640 * s, 480 * s, t, k / 1024, f / 1048576 }'
  ((kilobytes < 64 * 1024)) || { echo "  over 64 MB" >&2; status=1; }
done
echo "load after $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
