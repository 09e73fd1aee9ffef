# A run as a person makes it from a terminal: the five entries typed into the
# window with real key events, the picture compared with the fake platform's,
# then a key to end the final wait, Ctrl+Break, and a key to return to the
# terminal, which gets its screen back.
# Usage: bash typedEntryTest.sh KALMERON FRAMEDUMP
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

entries=(1 -2 4 -2 4)
expected="$e2eWork/expected.ppm"
makeFrame "$expected" "${entries[@]}"

startXvfb
terminal="$e2eWork/terminal.out"
startOnTerminal "$e2eWork" "$terminal"
window=$(findWindow)
typeEntries "$window" "${entries[@]}"
waitForFrame "$window" "$expected" 120
e2eNote "the typed entries gave the expected picture"

# The key ends the final wait; the picture stays for ever.
sendKeys "$window" space
sleep 1
screenshot "$window" "$e2eWork/after-key.png"
[[ "$(frameDifference "$e2eWork/after-key.png" "$expected")" == "0" ]] ||
    e2eFail "the picture changed after the final key"

sendKeys "$window" ctrl+Pause
sleep 1
programRunning || e2eFail "the break ended the program without waiting for a key"
# "Hit any key to return to system": keys before the wait starts are dropped.
for attempt in $(seq 1 20); do
    windowGone && break
    xdotool windowfocus --sync "$window" key space 2>/dev/null || true
    sleep 0.5
done
windowGone || e2eFail "a key after Ctrl+Break did not end the run"
waitForEnd 10
[[ $e2eStatus -eq 0 ]] || e2eFail "the run ended with status $e2eStatus, not 0"
# Taken over (cursor hidden, screen cleared), given back cleared with the
# cursor shown, and then the line that records the run.
grep -q $'\e\[?25l' "$terminal" && grep -q $'\e\[H\e\[2J' "$terminal" ||
    e2eFail "the terminal was not cleared with its cursor hidden"
record="$kalmeron 1 -2 4 -2 4: done; ended with *Break*"$'\r'  # and its LF, which $(...) drops
[[ "$(tail -c $((13 + ${#record} + 1)) "$terminal")" == $'\e[H\e[2J\e[?25h'"$record" ]] ||
    e2eFail "the terminal was not left cleared with its cursor shown, then the record: $(tail -c 60 "$terminal" | od -c | head -5)"
e2eNote "passed"
