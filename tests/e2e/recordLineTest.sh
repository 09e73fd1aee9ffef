# The line the terminal keeps after a run: the command as it was started
# (quoted for the shell), the entries, how the run ended in plain words and
# a run-time error's cause; pasted, it draws the same picture again, as
# kalmeron-render draws it. While the window is open the terminal says it
# is a keyboard too, and the hand-back takes that note away.
# Usage: bash recordLineTest.sh KALMERON FRAMEDUMP
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

render="$(dirname "$kalmeron")/kalmeron-render"
[[ -x "$render" ]] || e2eFail "no kalmeron-render beside $kalmeron"
startXvfb
openTerminalInput
terminal="$e2eWork/terminal.out"
note="kalmeron: typing here types into the window; Ctrl+Q there ends the run."

# What the terminal, given back with its cursor shown, holds after that.
lastLine() {
    python3 -c '
import sys
out = open(sys.argv[1], "rb").read()
handed_back = out.rfind(b"\x1b[?25h")
sys.stdout.write(out[handed_back + 6:].decode("latin-1").rstrip("\r\n") if handed_back >= 0 else "(never handed back)")
' "$terminal"
}

# The note stood on the terminal, and something wiped the screen after it
# before the hand-back.
noteCameAndWent() {
    python3 -c '
import sys
out = open(sys.argv[1], "rb").read()
note = out.rfind(sys.argv[2].encode())
shown = out.rfind(b"\x1b[?25h")
sys.exit(0 if 0 <= note < shown and any(wipe in out[note:shown] for wipe in (b"\x1b[J", b"\x1b[2J")) else 1)
' "$terminal" "$note" || e2eFail "the terminal's note did not come and go: $(tail -c 300 "$terminal" | cat -v)"
}

# endAfterReport: the run has reported an error; keys typed into the
# terminal until "Hit any key" takes one.
endAfterReport() {
    local i
    for ((i = 0; i < 20; i++)); do
        typeIntoTerminal 'x'
        sleep 0.5
        programRunning || break
    done
    waitForEnd 10
    [[ $e2eStatus -eq 0 ]] || e2eFail "after a run-time error the status was $e2eStatus, not 0"
}

e2eNote "a finished picture, started by a name the shell must quote: done; then pasted, the same picture"
ln -s "$(realpath "$kalmeron")" "$e2eWork/my kalmeron"
e2eProgramArgs=(1 2 4 2 4)
kalmeron="$e2eWork/my kalmeron" startOnTerminal "$e2eWork" "$terminal"
window=$(findWindow)
waitForTitle "$window" "KALMERON - done" 60
grep -qF "$note" "$terminal" || e2eFail "no note on the terminal while the window was open"
sendKeys "$window" ctrl+q
waitForEnd 10
noteCameAndWent
record=$(lastLine)
[[ "$record" == "'$e2eWork/my kalmeron' 1 2 4 2 4: done; ended with *Break*" ]] ||
    e2eFail "the record of a finished picture was: $record"
"$render" -o "$e2eWork/rendered.png" 1 2 4 2 4 || e2eFail "kalmeron-render could not draw 1 2 4 2 4"
e2eProgramArgs=(-c "${record%%: *}")
kalmeron=$(command -v bash) startOnTerminal "$e2eWork" "$terminal"
window=$(findWindow)
waitForFrame "$window" "$e2eWork/rendered.png" 60
sendKeys "$window" ctrl+q
waitForEnd 10
[[ "$(lastLine)" == "$record" ]] || e2eFail "the pasted command's record was: $(lastLine)"

e2eNote "a run broken off at a prompt keeps *Break*; a launcher names itself"
e2eProgramArgs=()
KALMERON_STARTED_AS=./run.sh startOnTerminal "$e2eWork" "$terminal"
window=$(findWindow)
typeIntoTerminal '1\r2\r'
sleep 1
typeIntoTerminal '\x03'
sleep 0.5
typeIntoTerminal '\x03'
waitForEnd 10
[[ "$(lastLine)" == "./run.sh 1 2: *Break*" ]] || e2eFail "the record of a broken-off run was: $(lastLine)"

e2eNote "each run-time error with its cause"
while IFS='|' read -r entries report cause; do
    read -r -a e2eProgramArgs <<<"$entries"
    startOnTerminal "$e2eWork" "$terminal"
    findWindow >/dev/null
    sleep 2
    endAfterReport
    record=$(lastLine)
    [[ "$record" == "$kalmeron $entries: $report in line No line number in module KALMERON at address "[0-9A-F][0-9A-F][0-9A-F][0-9A-F]:[0-9A-F][0-9A-F][0-9A-F][0-9A-F]" ($cause)" ]] ||
        e2eFail "the record of '$entries' was: $record"
done <<'CASES'
-1 2 4 2 4|Subscript out of range|the first step was below 0
32767.5 2 4 2 4|Overflow|the first step was over 32767
256 0 0 0 2e+14|Overflow|the orbit overflowed at row 43, column 0
CASES

e2eNote "a run ended by SIGTERM: the hand-back wipes the note itself"
e2eProgramArgs=(1 2 4 2 4)
startOnTerminal "$e2eWork" "$terminal"
window=$(findWindow)
waitForTitle "$window" "KALMERON - done" 60
stopProgram TERM 143
noteCameAndWent
e2eNote "passed"
