# Print Screen saves the screen as it shows: at a prompt (text and entry
# cursor) and on the finished picture, each saved PNG equal pixel for pixel
# to the fake platform's frame for the same entries, under the next free
# name, the title saying where it went and then the run state again. The
# program itself sees nothing of the key. Where nothing can be written, the
# title says so.
# Usage: bash printScreenTest.sh KALMERON FRAMEDUMP
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

entries=(1 -2 4 -2 4)
atPrompt="$e2eWork/at-prompt.ppm"
done="$e2eWork/done.ppm"
makeFrame "$atPrompt" "${entries[@]:0:2}"
makeFrame "$done" "${entries[@]}"

# The program saves into its current directory.
shots="$e2eWork/shots"
mkdir "$shots"
startXvfb
startOnTerminal "$shots" "$e2eWork/terminal.out"
window=$(findWindow)

# checkSaved NAME FRAME: the saved file is an indexed picture of the frame.
checkSaved() {
    local saved="$shots/$1" difference
    [[ -f "$saved" ]] || e2eFail "no $1 was saved (the directory holds: $(ls "$shots"))"
    [[ "$(identify -format '%[png:IHDR.color_type] %[png:IHDR.bit_depth]' "$saved")" == "3 (Indexed) 4" ]] ||
        e2eFail "$1 is not a 16-colour indexed PNG: $(identify "$saved")"
    difference=$(savedScreenDifference "$saved" "$2")
    [[ "$difference" == "0" ]] || e2eFail "$1 differs from the frame shown: $difference"
}

typeEntries "$window" "${entries[@]:0:2}"
waitForFrame "$window" "$atPrompt" 30
sendKeys "$window" Print
waitForTitle "$window" "KALMERON - saved kalmeron-0001.png"
checkSaved kalmeron-0001.png "$atPrompt"
[[ -z "$(identify -format '%[Comment]' "$shots/kalmeron-0001.png")" ]] ||
    e2eFail "the screen at the third prompt names numbers: $(identify -format '%[Comment]' "$shots/kalmeron-0001.png")"
e2eNote "the screen at the third prompt was saved"
waitForTitle "$window" "KALMERON" 10
waitForFrame "$window" "$atPrompt" 5  # the key typed nothing

# Taken by someone else meanwhile: never overwritten, the next number is used.
echo "not ours" >"$shots/kalmeron-0002.png"
typeEntries "$window" "${entries[@]:2}"
waitForFrame "$window" "$done" 120
waitForTitle "$window" "KALMERON - done" 10
e2eNote "the title says the picture is done"
sendKeys "$window" Print
waitForTitle "$window" "KALMERON - saved kalmeron-0003.png"
checkSaved kalmeron-0003.png "$done"
# With the five numbers in, the picture says how to draw it again.
[[ "$(identify -format '%[Comment]' "$shots/kalmeron-0003.png")" == "kalmeron ${entries[*]}" ]] ||
    e2eFail "the finished picture's comment is: $(identify -format '%[Comment]' "$shots/kalmeron-0003.png")"
[[ "$(cat "$shots/kalmeron-0002.png")" == "not ours" ]] || e2eFail "kalmeron-0002.png was overwritten"
waitForTitle "$window" "KALMERON - done" 10
e2eNote "the finished picture was saved"

# A directory that is gone takes no files.
mkdir "$e2eWork/saved"
mv "$shots"/* "$e2eWork/saved/"
rmdir "$shots"
sendKeys "$window" Print
waitForTitle "$window" "KALMERON - cannot write here"
waitForTitle "$window" "KALMERON - done" 10
waitForFrame "$window" "$done" 5
# Still waiting for its final key: Print Screen was never one.
programRunning || e2eFail "the program ended"
stopProgram TERM 143
e2eNote "passed"
