#!/usr/bin/env bash
# kalmeron-render's poster on one thread, on every core, and on every core
# with one `yes` loop running beside it (a desktop's busy core), each run's
# wall time and CPU time (user + sys) with the load it met. One round runs
# every configuration of every binary given, in turn, so that the load
# falls on all alike; the medians follow, with what they make of the cores:
# the all-cores speed over one thread as a share of the cores, the CPU the
# all-cores run spends over the one-thread run's, and how much slower the
# busy core leaves it. Not a test:
#   bench/busyCoreBench.sh [-n RUNS] [-s SCALE] [-q] [-d] RENDER... [-- FIRSTSTEP X1 X2 Y1 Y2]
# Defaults: 5 rounds, --scale 8, the picture 1 2 4 2 4; -q leaves out the
# one-thread runs (some 25 s each at scale 8); -d runs the all-cores
# configurations without -t, on the threads the tool takes by default.
set -euo pipefail
runs=5 scale=8 oneThread=1 byDefault=0
while getopts n:s:qd option; do
  case $option in
    n) runs=$OPTARG ;;
    s) scale=$OPTARG ;;
    q) oneThread=0 ;;
    d) byDefault=1 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
renders=()
while (($#)) && [[ $1 != -- ]]; do renders+=("$1"); shift; done
(($#)) && shift
picture=("$@")
((${#picture[@]} == 5)) || picture=(1 2 4 2 4)
((${#renders[@]})) || { echo "usage: $0 [-n RUNS] [-s SCALE] [-q] [-d] RENDER... [-- PICTURE]" >&2; exit 2; }
command -v yes >/dev/null || { echo "'yes' is not installed" >&2; exit 1; }
cores=$(nproc)
out=$(mktemp -d)
busy=
trap '[[ -n $busy ]] && kill "$busy" 2>/dev/null; rm -rf "$out"' EXIT

configs=(quiet busy)
((oneThread)) && configs=(one quiet busy)
echo "kalmeron-render --scale $scale ${picture[*]}; $cores cores; $runs rounds"
printf '%-4s %-6s %-6s %8s %8s %8s %6s\n' run binary config wall user+sys sys load
for ((run = 1; run <= runs; ++run)); do
  for ((b = 0; b < ${#renders[@]}; ++b)); do
    for config in "${configs[@]}"; do
      threadOption=(-t "$cores")
      [[ $config == one ]] && threadOption=(-t 1)
      ((byDefault)) && [[ $config != one ]] && threadOption=()
      if [[ $config == busy ]]; then
        yes >/dev/null &
        busy=$!
      fi
      load=$(cut -d' ' -f1 /proc/loadavg)
      /usr/bin/time -f '%e %U %S' -o "$out/t" "${renders[b]}" -q "${threadOption[@]}" --scale "$scale" -o "$out/p.png" \
        -- "${picture[@]}"
      if [[ -n $busy ]]; then
        kill "$busy"
        wait "$busy" 2>/dev/null || true
        busy=
      fi
      read -r wall user sys <"$out/t"
      cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
      printf '%-4d %-6d %-6s %7.2fs %7.2fs %7.2fs %6s\n' "$run" "$b" "$config" "$wall" "$cpu" "$sys" "$load"
      echo "$b $config $wall $cpu" >>"$out/all"
    done
  done
done

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "medians"
for ((b = 0; b < ${#renders[@]}; ++b)); do
  declare -A wall=() cpu=()
  for config in "${configs[@]}"; do
    wall[$config]=$(awk -v b="$b" -v c="$config" '$1 == b && $2 == c { print $3 }' "$out/all" | median)
    cpu[$config]=$(awk -v b="$b" -v c="$config" '$1 == b && $2 == c { print $4 }' "$out/all" | median)
  done
  printf '%d %s\n' "$b" "${renders[b]}"
  for config in "${configs[@]}"; do printf '  %-6s wall %7.2fs  user+sys %7.2fs\n' "$config" "${wall[$config]}" "${cpu[$config]}"; done
  awk -v q="${wall[quiet]}" -v bz="${wall[busy]}" 'BEGIN { printf "  busy over quiet, wall: %.2fx\n", bz / q }'
  if ((oneThread)); then
    awk -v o="${wall[one]}" -v q="${wall[quiet]}" -v oc="${cpu[one]}" -v qc="${cpu[quiet]}" -v n="$cores" 'BEGIN {
      printf "  all cores over one thread: %.2f x cores (wall); CPU spent %.3fx the one-thread run'"'"'s\n", o / q / n, qc / oc }'
  fi
done
