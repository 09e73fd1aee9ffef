#!/usr/bin/env bash
# The windowed program against kalmeron-render on the same two cores: from
# the last entry to the title "KALMERON - done" in a private X server, and
# kalmeron-render's whole run for the same picture, alternated run by run so
# that other load on the machine falls on both alike.
# Usage: bash bench/windowedOnTwoCores.sh KALMERON KALMERON_RENDER [RUNS] [CORES] [ENTRIES...]
# Defaults: 5 runs, cores 0,1, the picture 1 2 4 2 4. Prints every run, then
# the medians and their ratio. BENCH_WRAP, when set, is put before the
# windowed program (a profiler: BENCH_WRAP="perf record -o FILE --").
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib.sh"

kalmeron=$1
render=$2
runs=${3:-5}
cores=${4:-0,1}
shift $(($# < 4 ? $# : 4))
entries=("$@")
((${#entries[@]} == 5)) || entries=(1 2 4 2 4)
command -v taskset >/dev/null 2>&1 || e2eFail "'taskset' is not installed"

now() { date +%s.%N; }

# One run of the windowed program; prints the seconds from the last entry to "done".
windowedRun() {
    mkfifo "$e2eWork/input"
    exec {input}<>"$e2eWork/input"
    # shellcheck disable=SC2086
    startProgram taskset -c "$cores" ${BENCH_WRAP:-} "$kalmeron" \
        <"$e2eWork/input" >/dev/null 2>"$e2eWork/stderr" {input}>&-
    local window
    window=$(findWindow)
    printf '%s\n' "${entries[@]:0:4}" >&"$input"
    # The fifth entry on its own, once the program waits for it: the clock
    # starts when the scan can.
    sleep 0.5
    local start title=""
    printf '%s\n' "${entries[4]}" >&"$input"
    start=$(now)
    while [[ "$title" != "KALMERON - done" ]]; do
        programRunning || e2eFail "the program ended before its picture was done"
        title=$(xdotool getwindowname "$window" 2>/dev/null) || title=""
        sleep 0.005
    done
    local end
    end=$(now)
    exec {input}>&-
    stopProgram TERM 143
    rm -f "$e2eWork/input"
    echo "$end - $start" | bc -l
}

renderRun() {
    local start end
    start=$(now)
    taskset -c "$cores" "$render" -o "$e2eWork/render.png" -- "${entries[@]}" 2>/dev/null ||
        e2eFail "kalmeron-render failed"
    end=$(now)
    echo "$end - $start" | bc -l
}

median() {
    printf '%s\n' "$@" | sort -g |
        awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

startXvfb
startWindowManager
windowed=()
rendered=()
ratios=()  # run by run: steadier than the ratio of medians while the load drifts
for ((i = 1; i <= runs; i++)); do
    w=$(windowedRun)
    r=$(renderRun)
    windowed+=("$w")
    rendered+=("$r")
    ratios+=("$(echo "$w / $r" | bc -l)")
    printf 'run %d: windowed %.3f s, kalmeron-render %.3f s\n' "$i" "$w" "$r"
done
mw=$(median "${windowed[@]}")
mr=$(median "${rendered[@]}")
printf 'cores %s, picture %s: median windowed %.3f s, kalmeron-render %.3f s, ratio %.3f; median run ratio %.3f\n' \
    "$cores" "${entries[*]}" "$mw" "$mr" "$(echo "$mw / $mr" | bc -l)" "$(median "${ratios[@]}")"
