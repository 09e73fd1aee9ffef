#!/usr/bin/env bash
# kalmeron-render's speed targets on this machine, each with its measured
# value and whether it is met: whole processes, paired (the commands of a
# round run one after the other, and the ratios are taken round by round,
# so that they hold while the machine's speed drifts), medians over the
# rounds. The yardstick is the x87 reference scan on one thread
# (x87Yardstick); "all cores" is --threads $(nproc).
# Not a test: `bench/targets.sh BUILD_DIR [RUNS] [--poster] [--web WEBDIR]`.
#   RUNS      rounds a picture (default 5); a picture the yardstick scans in
#             under a tenth of a second gets four times as many
#   --poster  also --scale 32 on all cores (minutes): its time and peak RSS
#   --web     also the page's figures (bench/webPageBench.py WEBDIR)
set -euo pipefail
usage="usage: $0 BUILD_DIR [RUNS] [--poster] [--web WEBDIR]"
build=${1:?$usage}
shift
runs=5 poster=0 webDir=
while (($#)); do
  case $1 in
    --poster) poster=1 ;;
    --web) webDir=${2:?$usage}; shift ;;
    [0-9]*) runs=$1 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift
done
render=$build/kalmeron-render
yardstick=$build/x87Yardstick
for program in "$render" "$yardstick"; do
  [[ -x $program ]] || { echo "$0: no $program (build it first)" >&2; exit 2; }
done
cores=$(nproc)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Seconds one run of the command takes, to the microsecond; its output and
# status do not matter here (a picture that ends in a run-time error is
# timed all the same).
wallOf() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || true
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f\n", b - a }'
}

# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# The picture's rounds: the yardstick, one thread, all cores; prints the
# medians "X87 ONE ALL X87/ONE X87/ALL ONE/ALL".
measurePicture() {
  local rounds=$runs
  [[ $(awk -v t="$(wallOf "$yardstick" "$@")" 'BEGIN { print (t < 0.1) }') == 1 ]] && rounds=$((4 * runs))
  wallOf "$render" --threads "$cores" -o "$out/p.png" -- "$@" >/dev/null  # a warm-up: the files in the cache
  : >"$out/rounds"
  for ((i = 0; i < rounds; ++i)); do
    echo "$(wallOf "$yardstick" "$@") $(wallOf "$render" --threads 1 -o "$out/p.png" -- "$@") \
      $(wallOf "$render" --threads "$cores" -o "$out/p.png" -- "$@")" >>"$out/rounds"
  done
  local column
  for column in '$1' '$2' '$3' '$1 / $2' '$1 / $3' '$2 / $3'; do
    awk "{ print $column }" "$out/rounds" | median
  done | paste -sd' '
}

# Rows of the table: the target, the measured value, the wanted one, met.
rows=$out/rows
: >"$rows"
row() { printf '%-66s %9s %10s  %s\n' "$1" "$2" "$3" "$4" >>"$rows"; }
met() { awk -v v="$1" -v w="$2" 'BEGIN { print (v >= w ? "yes" : "NO") }'; }
times() { awk -v v="$1" 'BEGIN { printf "%.2fx", v }'; }

echo "kalmeron-render's targets: $cores cores; load $(cut -d' ' -f1-3 /proc/loadavg) at the start"
echo "whole processes, medians of paired rounds ($runs a picture, 4 x $runs for the cheap ones)"
printf '%-24s %10s %10s %10s %8s %8s %8s\n' picture x87 'one' 'all' 'x87/one' 'x87/all' 'one/all'
pictures=("1 2 4 2 4" "255 2 4 2 4" "1 -3 12 -3 12" "0 -3.5 4 -3.5 4" "0 0 0 0 0"
  "1 -4.5 40 -4.5 40" "257 2 4 2 4")
worstOverYardstick= worstOverOne=
for p in "${pictures[@]}"; do
  # shellcheck disable=SC2086  # the picture's five numbers, one word each
  read -r x87 one all x87One x87All oneAll < <(measurePicture $p)
  awk -v p="$p" -v x="$x87" -v o="$one" -v a="$all" -v r1="$x87One" -v r2="$x87All" -v r3="$oneAll" 'BEGIN {
    printf "%-24s %9.4fs %9.4fs %9.4fs %7.2fx %7.2fx %7.2fx\n", p, x, o, a, r1, r2, r3 }'
  if [[ $p == "1 2 4 2 4" ]]; then
    row "1 2 4 2 4, one thread, over the yardstick" "$(times "$x87One")" ">= 11x" "$(met "$x87One" 11)"
    wanted=$(awk -v c="$cores" 'BEGIN { print (4 * c < 60 ? 4 * c : 60) }')
    row "1 2 4 2 4, all cores, over the yardstick" "$(times "$x87All")" ">= ${wanted}x" "$(met "$x87All" "$wanted")"
  elif [[ $p == "1 -3 12 -3 12" ]]; then
    wanted=$(awk -v c="$cores" 'BEGIN { print (1.3 * c < 20 ? 1.3 * c : 20) }')
    row "1 -3 12 -3 12, all cores, over the yardstick" "$(times "$x87All")" ">= ${wanted}x" "$(met "$x87All" "$wanted")"
  fi
  worstOverYardstick=$(awk -v w="$worstOverYardstick" -v v="$x87All" -v p="$p" 'BEGIN {
    split(w, o, ":"); print (w == "" || v < o[1] ? v ":" p : w) }')
  worstOverOne=$(awk -v w="$worstOverOne" -v v="$oneAll" -v p="$p" 'BEGIN {
    split(w, o, ":"); print (w == "" || v < o[1] ? v ":" p : w) }')
done
row "every picture, all cores, over the yardstick (least: ${worstOverYardstick#*:})" \
  "$(times "${worstOverYardstick%%:*}")" ">= 1x" "$(met "${worstOverYardstick%%:*}" 1)"
row "every picture, all cores, over one thread (least: ${worstOverOne#*:})" \
  "$(times "${worstOverOne%%:*}")" ">= 1x" "$(met "${worstOverOne%%:*}" 1)"

# A poster: all cores against one thread (the yardstick would take minutes).
scaleRuns=$((runs < 3 ? runs : 3))
: >"$out/scaled"
for ((i = 0; i < scaleRuns; ++i)); do
  echo "$(wallOf "$render" --scale 8 --threads 1 -o "$out/p.png" 1 2 4 2 4) \
    $(wallOf "$render" --scale 8 --threads "$cores" -o "$out/p.png" 1 2 4 2 4)" >>"$out/scaled"
done
scaledOne=$(awk '{ print $1 }' "$out/scaled" | median)
scaledAll=$(awk '{ print $2 }' "$out/scaled" | median)
scaledGain=$(awk '{ print $1 / $2 }' "$out/scaled" | median)
wanted=$(awk -v c="$cores" 'BEGIN { print 0.85 * c }')
row "1 2 4 2 4 --scale 8, all cores over one thread" "$(times "$scaledGain")" ">= ${wanted}x" "$(met "$scaledGain" "$wanted")"
row "1 2 4 2 4 --scale 8, all cores (one thread: $(printf '%.1f' "$scaledOne") s)" \
  "$(printf '%.2fs' "$scaledAll")" "" ""

if ((poster)); then
  /usr/bin/time -f '%e %M' -o "$out/poster" "$render" --scale 32 --threads "$cores" -o "$out/p.png" 1 2 4 2 4 \
    >/dev/null 2>&1 || true
  read -r posterSeconds posterKilobytes <"$out/poster"
  posterMegabytes=$(awk -v k="$posterKilobytes" 'BEGIN { printf "%.1f", k / 1024 }')
  row "1 2 4 2 4 --scale 32, all cores" "$(printf '%.1fs' "$posterSeconds")" "" ""
  row "1 2 4 2 4 --scale 32, all cores, peak RSS" "${posterMegabytes}MB" "<= 64MB" \
    "$(awk -v m="$posterMegabytes" 'BEGIN { print (m <= 64 ? "yes" : "NO") }')"
else
  row "1 2 4 2 4 --scale 32 (time, peak RSS <= 64MB)" "not run" "" "(--poster)"
fi

echo
printf '%-66s %9s %10s  %s\n' target measured wanted met
cat "$rows"
echo "load $(cut -d' ' -f1-3 /proc/loadavg) at the end"

if [[ -n $webDir ]]; then
  echo
  python3 "$(dirname "$0")/webPageBench.py" "$webDir" "$render" "$runs"
fi
