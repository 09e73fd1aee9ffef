# A run whose entries come from a pipe that never delivers: the terminal's
# interrupt must still break it at once, with "*Break*" on standard output,
# no "Hit any key" (the console is redirected) and exit status 0.
# Usage: bash redirectedBreakTest.sh KALMERON FRAMEDUMP
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

openInputPipe
startXvfb
startProgram "$kalmeron" <"$e2eWork/input" >"$e2eWork/stdout" 2>"$e2eWork/stderr"
findWindow >/dev/null
printf '1\n' >&"$e2eInput"  # one entry; the second never comes
sleep 1
kill -INT "$e2eProgramPid"
waitForEnd 10
[[ $e2eStatus -eq 0 ]] || e2eFail "the run ended with status $e2eStatus, not 0"
output=$(cat "$e2eWork/stdout")
[[ "$output" == "? default=1? -x1 ? default=2? *Break*" ]] ||
    e2eFail "standard output was: $(od -c "$e2eWork/stdout" | head -5)"
e2eNote "passed"
