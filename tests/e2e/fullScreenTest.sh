# Alt+Enter makes the window cover the screen, the picture whole and centred
# on black, and a second Alt+Enter gives the window its size back; at a
# prompt, in the middle of a line, and on the finished picture. The program
# sees nothing of it: the line being typed goes on and the picture is the
# fake platform's for the same entries.
# Usage: bash fullScreenTest.sh KALMERON FRAMEDUMP
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

entries=(1 -2 4 -2 4)
firstPrompt="$e2eWork/first-prompt.ppm"
done="$e2eWork/done.ppm"
makeFrame "$firstPrompt"
makeFrame "$done" "${entries[@]}"

startXvfb
startWindowManager
read -r screenWidth screenHeight < <(xdotool getdisplaygeometry)
startOnTerminal "$e2eWork" "$e2eWork/terminal.out"
window=$(findWindow)
read -r _ _ width height < <(windowGeometry "$window")
((width < screenWidth || height < screenHeight)) || e2eFail "the window covers the screen from the start"

# checkFullScreenPicture FRAME: a screenshot of the whole window shows the
# frame at its largest whole scale, centred, and nothing but black around it.
checkFullScreenPicture() {
    local shot="$e2eWork/full.png" scale xOffset yOffset inner difference
    scale=$((screenWidth / 640 < screenHeight / 480 ? screenWidth / 640 : screenHeight / 480))
    xOffset=$(((screenWidth - 640 * scale) / 2))
    yOffset=$(((screenHeight - 480 * scale) / 2))
    local i
    for ((i = 0; i < 20; i++)); do
        screenshot "$window" "$shot"
        convert "$shot" -crop "$((640 * scale))x$((480 * scale))+$xOffset+$yOffset" +repage "$e2eWork/inner.png"
        difference=$(frameDifference "$e2eWork/inner.png" "$1")
        # The border: everything outside the picture painted black.
        border=$(convert "$shot" -fill black -draw "rectangle $xOffset,$yOffset \
            $((xOffset + 640 * scale - 1)),$((yOffset + 480 * scale - 1))" -format '%[max]' info:)
        [[ "$difference" == "0" && "$border" == "0" ]] && return 0
        sleep 0.25
    done
    e2eFail "full screen shows the picture wrongly: $difference pixels differ, border maximum $border (see $shot)"
}

sendKeys "$window" alt+Return
waitForGeometry "$window" "$screenWidth" "$screenHeight" 0 0
checkFullScreenPicture "$firstPrompt"
e2eNote "full screen at the first prompt"
# Typing goes on in full screen; the second Alt+Enter comes in mid-line.
typeText "$window" "${entries[0]}"
sendKeys "$window" Return
typeText "$window" "${entries[1]}"
sendKeys "$window" alt+Return
waitForGeometry "$window" "$width" "$height"
sendKeys "$window" Return
e2eNote "back to ${width}x$height in the middle of a line"

typeEntries "$window" "${entries[@]:2}"
waitForFrame "$window" "$done" 120
waitForTitle "$window" "KALMERON - done" 10
sendKeys "$window" alt+Return
waitForGeometry "$window" "$screenWidth" "$screenHeight" 0 0
checkFullScreenPicture "$done"
sendKeys "$window" alt+Return
waitForGeometry "$window" "$width" "$height"
waitForFrame "$window" "$done" 10
e2eNote "full screen and back on the finished picture"
stopProgram TERM 143
e2eNote "passed"
