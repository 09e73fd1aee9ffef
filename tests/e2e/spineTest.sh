# The real program from start to its picture: under a private X server, with
# the five entries on redirected standard input, the window must come to show
# exactly the frame the fake platform ends with, and then wait without using
# the CPU. The input's lines end every way a file's can: LF, CR LF, a line
# too long (cut at 255 characters, its rest dropped) and a last line without
# LF.
# Usage: bash spineTest.sh KALMERON FRAMEDUMP
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

entries=(1 -2 4 -2 4)
expected="$e2eWork/expected.ppm"
makeFrame "$expected" "${entries[@]}"

# Standard input is a pipe, written once the window is up. Were the cut
# not at 255, the second line would read "-2 ... 999": "Redo from start",
# and every later entry one off.
startXvfb
openInputPipe
# Only this shell may hold the writing end, or the input never ends.
startProgram "$kalmeron" <"$e2eWork/input" >"$e2eWork/stdout" 2>"$e2eWork/stderr" {e2eInput}>&-
window=$(findWindow)
printf '%s\r\n%s%253s999\n%s\r\n%s\n%s' "${entries[@]:0:2}" "" "${entries[@]:2}" >&"$e2eInput"
exec {e2eInput}>&-  # the end of the input, after the last line
waitForFrame "$window" "$expected" 120
e2eNote "the window shows the expected frame"

# The picture is complete and the program waits for a key: nothing may
# tick, neither on the CPU nor as a loop that wakes up to find nothing to do.
sleep 1
ticksBefore=$(programCpuTicks)
wakeupsBefore=$(mainThreadWakeups)
sleep 3
used=$(($(programCpuTicks) - ticksBefore))
wakeups=$(($(mainThreadWakeups) - wakeupsBefore))
ticksPerSecond=$(getconf CLK_TCK)
((used * 100 <= 3 * ticksPerSecond * 3)) ||
    e2eFail "the waiting program used $used clock ticks of CPU in 3 s (more than 3% of a core)"
((wakeups <= 15)) || e2eFail "the waiting program's main loop woke $wakeups times in 3 s"
e2eNote "idle: $used clock ticks, $wakeups main-thread wakeups in 3 s"

stopProgram TERM 143
e2eNote "passed"
