#!/usr/bin/env bash
# Exploring in the window, timed in a private X server: from a wheel notch
# (the press of xdotool's button 4: its click waits 100 ms inside) to the first change of the window's picture (the
# preview; xwd grabs it, about 17 ms a grab, which bounds the resolution),
# and from a gesture that leads to the picture 1 2 4 2 4 (the right button,
# back from a notch in) to the title "KALMERON - done" (polled every few
# milliseconds). The program runs on a terminal of its own, as people start
# it, so that a gesture's numbers are typed down the key road.
# Usage: bash bench/exploreWindowBench.sh KALMERON FRAMEDUMP [RUNS]
# Prints every run, then the medians.
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib.sh"

runs=${3:-7}
needTool xwd "x11-apps: it grabs the window quickly"
startXvfb
e2eProgramArgs=(1 2 4 2 4)
startOnTerminal "$e2eWork" "$e2eWork/terminal.out"
window=$(findWindow)
waitForTitle "$window" "KALMERON - done" 60
read -r _ _ width height < <(windowGeometry "$window")

grab() { xwd -silent -id "$window" | md5sum; }
nowNs() { date +%s%N; }
# waitDone: polls the title until the picture is done; prints nothing.
waitDone() {
    local i
    for ((i = 0; i < 20000; i++)); do
        [[ "$(xdotool getwindowname "$window")" == "KALMERON - done" ]] && return 0
    done
    e2eFail "the picture was never done"
}

previews=() dones=()
for ((run = 1; run <= runs; run++)); do
    xdotool mousemove --window "$window" $((width / 2 + run)) $((height / 2))
    sleep 0.3
    before=$(grab)
    start=$(nowNs)
    xdotool mousedown --window "$window" 4
    while [[ "$(grab)" == "$before" ]]; do :; done
    preview=$((($(nowNs) - start) / 1000000))
    xdotool mouseup --window "$window" 4
    waitDone
    sleep 0.3
    start=$(nowNs)
    xdotool mousedown --window "$window" 3
    # The title leaves "done" at the gesture, and is "done" again with the new picture.
    sleep 0.005
    waitDone
    done=$((($(nowNs) - start) / 1000000))
    xdotool mouseup --window "$window" 3
    echo "run $run: wheel notch to the preview ${preview} ms; back to 1 2 4 2 4 done ${done} ms"
    previews+=("$preview")
    dones+=("$done")
    sleep 0.3
done
# What a measurement costs by itself: one grab, and xdotool's own start.
start=$(nowNs)
for ((i = 0; i < 10; i++)); do grab >/dev/null; done
grabMs=$((($(nowNs) - start) / 10000000))
start=$(nowNs)
for ((i = 0; i < 10; i++)); do xdotool getmouselocation >/dev/null; done
xdotoolMs=$((($(nowNs) - start) / 10000000))
echo "a grab takes ${grabMs} ms, xdotool's start ${xdotoolMs} ms: the preview's time includes one of each, or up to two grabs"
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
echo "median: wheel notch to the preview $(median "${previews[@]}") ms; gesture to done (1 2 4 2 4) $(median "${dones[@]}") ms"
sendKeys "$window" ctrl+q
waitForEnd 10
