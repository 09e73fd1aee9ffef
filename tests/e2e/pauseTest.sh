# Ctrl+Num Lock during the scan freezes the picture (two screenshots a
# second apart are equal) and the title says so; Print Screen and Alt+Enter
# work while frozen and do not resume it; the next ordinary key resumes, and
# the picture completes to the fake platform's frame. The program runs on
# one core, with a slow picture, so that the scan lasts long enough to catch:
# about a second through the SIMD lanes, so the pause comes soon after it starts.
# Usage: bash pauseTest.sh KALMERON FRAMEDUMP
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

needTool taskset "it holds the program to one core"
entries=(0 2 4 2 4)  # 257 steps a point: the slowest kind
expected="$e2eWork/expected.ppm"
makeFrame "$expected" "${entries[@]}"

shots="$e2eWork/shots"
mkdir "$shots"
startXvfb
startWindowManager
startOnTerminal "$shots" "$e2eWork/terminal.out" taskset -c 0
window=$(findWindow)
read -r _ _ width height < <(windowGeometry "$window")

typeEntries "$window" "${entries[@]}"
sleep 0.3
sendKeys "$window" ctrl+Num_Lock
waitForTitle "$window" "KALMERON - paused" 10
sleep 0.5  # the last line before the pause may still be on its way to the screen
screenshot "$window" "$e2eWork/frozen-1.png"
sleep 1
screenshot "$window" "$e2eWork/frozen-2.png"
moved=$(compare -metric AE "$e2eWork/frozen-1.png" "$e2eWork/frozen-2.png" null: 2>&1 || true)
[[ "$moved" == "0" ]] || e2eFail "the paused picture changed: $moved pixels in a second"
[[ "$(frameDifference "$e2eWork/frozen-1.png" "$expected")" != "0" ]] ||
    e2eFail "the picture was complete before the pause: nothing was frozen"
e2eNote "frozen mid-picture, the title says paused"

# The window's own keys while frozen: they do their job and resume nothing.
sendKeys "$window" Print
waitForTitle "$window" "KALMERON - saved kalmeron-0001.png"
waitForTitle "$window" "KALMERON - paused" 10
[[ "$(frameDifference "$e2eWork/frozen-1.png" "$shots/kalmeron-0001.png")" == "0" ]] ||
    e2eFail "the screen saved while paused is not the frozen picture"
read -r screenWidth screenHeight < <(xdotool getdisplaygeometry)
sendKeys "$window" alt+Return
waitForGeometry "$window" "$screenWidth" "$screenHeight" 0 0
sendKeys "$window" alt+Return
waitForGeometry "$window" "$width" "$height"
sleep 0.5
screenshot "$window" "$e2eWork/frozen-3.png"
moved=$(compare -metric AE "$e2eWork/frozen-1.png" "$e2eWork/frozen-3.png" null: 2>&1 || true)
[[ "$moved" == "0" ]] || e2eFail "Print Screen or Alt+Enter resumed the picture ($moved pixels changed)"
[[ "$(windowTitle "$window")" == "KALMERON - paused" ]] || e2eFail "the title is '$(windowTitle "$window")'"
e2eNote "Print Screen and Alt+Enter left it paused"

sendKeys "$window" space
waitForTitle "$window" "KALMERON" 10
waitForFrame "$window" "$expected" 120
waitForTitle "$window" "KALMERON - done" 10
e2eNote "resumed and completed"
stopProgram TERM 143
e2eNote "passed"
