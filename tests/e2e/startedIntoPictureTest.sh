# Started straight into a picture and ended from the keyboard: the five
# numbers on the command line are typed at the prompts (a refused one is
# answered as a typed one is, and the prompt then waits), the terminal is a
# second keyboard while the window is open, Ctrl+Q ends the run as the close
# button does, and the terminal given back keeps one line of the run.
# Usage: bash startedIntoPictureTest.sh KALMERON FRAMEDUMP
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

startXvfb
terminal="$e2eWork/terminal.out"

# recordIs LINE: the terminal, given back cleared with its cursor shown,
# holds LINE after that and nothing else.
recordIs() {
    local shown
    shown=$(python3 -c '
import sys
out = open(sys.argv[1], "rb").read()
handed_back = out.rfind(b"\x1b[?25h")
sys.stdout.write(out[handed_back + 6:].decode("latin-1") if handed_back >= 0 else "(never handed back)")
' "$terminal")
    [[ "$shown" == "$1"$'\r' ]] || e2eFail "the terminal's last line was '$shown', not '$1'"
}

e2eNote "kalmeron 1 2 4 2 4: the picture without typing; Print Screen; Ctrl+Q"
makeFrame "$e2eWork/picture.ppm" 1 2 4 2 4
mkdir "$e2eWork/run1"
e2eProgramArgs=(1 2 4 2 4)
startOnTerminal "$e2eWork/run1" "$terminal"
window=$(findWindow)
waitForFrame "$window" "$e2eWork/picture.ppm" 120
waitForTitle "$window" "KALMERON - done" 10
sendKeys "$window" Print
waitForTitle "$window" "KALMERON - saved kalmeron-0001.png" 10
sendKeys "$window" ctrl+q
waitForEnd 10
[[ $e2eStatus -eq 0 ]] || e2eFail "Ctrl+Q: the run ended with status $e2eStatus, not 0"
windowGone || e2eFail "the window outlived the run"
recordIs "$kalmeron 1 2 4 2 4: done; ended with *Break*; saved kalmeron-0001.png"

e2eNote "kalmeron 1 2 abc 2 4: typing stops at the refused entry; the rest typed into the terminal"
makeFrame "$e2eWork/refused.ppm" 1 2 abc
makeFrame "$e2eWork/typed-on.ppm" 1 2 abc 4 0.5 4.5
openTerminalInput
e2eProgramArgs=(1 2 abc 2 4)
startOnTerminal "$e2eWork" "$terminal"
window=$(findWindow)
waitForFrame "$window" "$e2eWork/refused.ppm" 30
sleep 1  # nothing of "2 4" may follow
screenshot "$window" "$e2eWork/still-refused.png"
[[ "$(frameDifference "$e2eWork/still-refused.png" "$e2eWork/refused.ppm")" == "0" ]] ||
    e2eFail "the entries after the refused one were typed"
# As a terminal sends them: Enter as CR, Backspace as DEL, the cursor keys
# as escape sequences (Left twice, then Delete takes the 9 back out). Among
# them what is no key and must type nothing: the terminal's answers (device
# attributes, a colour), a mouse report, an overlong "1".
typeIntoTerminal '4\x1b[?62;22c\r0.5\x1b[<0;10;20M\xc1\xb1\x1b]11;rgb:0000/0000/0000\x1b\\5\x7f\r4.95\x1b[D\x1b[D\x1b[3~\r'
waitForFrame "$window" "$e2eWork/typed-on.ppm" 120
# Ctrl+C in the terminal keeps its meaning: the break, whose key the
# finished picture waits for; a second one ends the run at once.
typeIntoTerminal '\x03'
sleep 1
programRunning || e2eFail "one Ctrl+C ended the finished picture without a key"
typeIntoTerminal '\x03'
waitForEnd 10
[[ $e2eStatus -eq 0 ]] || e2eFail "Ctrl+C twice: the run ended with status $e2eStatus, not 0"
recordIs "$kalmeron 1 2 4 0.5 4.5: done; ended with *Break*"

e2eNote "the terminal's keys after Ctrl+Z and the job continued"
# A shell's job: Ctrl+Z stops it and hands the terminal back; half a second
# later it is the job's again, continued as "fg" continues it.
e2eProgramArgs=()
PTY_JOB_CONTROL=1 startOnTerminal "$e2eWork" "$terminal"
window=$(findWindow)
typeIntoTerminal '1\r'
sleep 0.5
typeIntoTerminal '\x1a'
sleep 2
typeIntoTerminal '2\r4\r2\r4\r'
waitForFrame "$window" "$e2eWork/picture.ppm" 120
grep -q $'\e\[?25h.*\e\[?25l' <(tr -d '\n' <"$terminal") || e2eFail "the terminal was not handed back and taken again"
typeIntoTerminal '\x03'
sleep 0.5
typeIntoTerminal '\x03'
waitForEnd 10
recordIs "$kalmeron 1 2 4 2 4: done; ended with *Break*"

e2eNote "a run-time error: the report in the record, its key typed into the terminal"
e2eProgramArgs=(-1 2 4 2 4)
startOnTerminal "$e2eWork" "$terminal"
window=$(findWindow)
# The entries are typed in about a second, and the first point fails.
sleep 3
programRunning || e2eFail "the run ended before its key"
windowGone && e2eFail "the window closed before its key"
# "Hit any key to return to system" drops the keys that come before it.
for ((i = 0; i < 20; i++)); do
    typeIntoTerminal 'x'
    sleep 0.5
    programRunning || break
done
waitForEnd 10
[[ $e2eStatus -eq 0 ]] || e2eFail "after a run-time error the status was $e2eStatus, not 0"
shown=$(tail -c 200 "$terminal" | tr -d '\r')
[[ "$shown" =~ kalmeron\ -1\ 2\ 4\ 2\ 4:\ Subscript\ out\ of\ range\ in\ line\ No\ line\ number\ in\ module\ KALMERON\ at\ address\ [0-9A-F]{4}:[0-9A-F]{4}\ \(the\ first\ step\ was\ below\ 0\)$ ]] ||
    e2eFail "the record of the error was: $shown"
e2eNote "passed"
