# Ctrl+Num Lock during the scan freezes the picture (nothing changes for a
# second) and the title says so; Print Screen and Alt+Enter work while
# frozen and do not resume it; the next ordinary key resumes, and the
# picture completes to the fake platform's frame. The pause comes once the
# window shows the scan under way (something drawn below the prompt's text
# row). The program runs on one core with a picture of about a second and a
# half there, so that it cannot complete in the moment the key takes; if it
# did, the test says so.
# Usage: bash pauseTest.sh KALMERON FRAMEDUMP
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

needTool taskset "it holds the program to one core"
entries=(0 3.5 4 3.5 4)  # 257 steps a point, half the plane's rates negative: the slowest kind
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
waitForDrawnBelow "$window" 16 30
sendKeys "$window" ctrl+Num_Lock
for ((i = 0; i < 100; i++)); do
    title=$(windowTitle "$window")
    [[ "$title" == "KALMERON - paused" ]] && break
    [[ "$title" == "KALMERON - done" ]] &&
        e2eFail "the picture was complete before the pause took hold: this machine drew it too fast for the test"
    sleep 0.1
done
[[ "$title" == "KALMERON - paused" ]] || e2eFail "the window's title was '$title', not 'KALMERON - paused'"
waitForStill "$window" "$e2eWork/frozen-1.png"
[[ "$(frameDifference "$e2eWork/frozen-1.png" "$expected")" != "0" ]] ||
    e2eFail "the picture was complete before the pause took hold: this machine drew it too fast for the test"
sleep 1  # what a second shows
screenshot "$window" "$e2eWork/frozen-2.png"
moved=$(compare -metric AE "$e2eWork/frozen-1.png" "$e2eWork/frozen-2.png" null: 2>&1 || true)
[[ "$moved" == "0" ]] || e2eFail "the paused picture changed: $moved pixels in a second"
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
# Redrawn at its old size, it is the frozen picture again, or it was resumed.
waitForScreen "$window" "$e2eWork/frozen-1.png" 10 ||
    e2eFail "Print Screen or Alt+Enter resumed the picture"
[[ "$(windowTitle "$window")" == "KALMERON - paused" ]] || e2eFail "the title is '$(windowTitle "$window")'"
e2eNote "Print Screen and Alt+Enter left it paused"

sendKeys "$window" space
waitForTitle "$window" "KALMERON" 10
waitForFrame "$window" "$expected" 120
waitForTitle "$window" "KALMERON - done" 10
e2eNote "resumed and completed"
stopProgram TERM 143
e2eNote "passed"
