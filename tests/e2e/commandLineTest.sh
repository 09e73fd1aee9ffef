# kalmeron's own command line: --help and --version answer on standard
# output, anything else is refused in one line; without a display the report
# on standard output is the usual one and standard error says why.
# Usage: bash commandLineTest.sh KALMERON FRAMEDUMP
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

kalmeron=$(realpath "$1")
cd "$e2eWork"

# run EXPECTED_STATUS ARGS...: without a display, so that a run that starts
# the program instead of answering shows itself.
run() {
    local expected=$1 status=0
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY "$kalmeron" "$@" </dev/null >out 2>err || status=$?
    [[ $status -eq $expected ]] || e2eFail "kalmeron $*: status $status, not $expected; stdout: $(cat out)"
}

for help in --help -h; do
    run 0 "$help"
    grep -q '^usage: kalmeron \[FIRSTSTEP X1 X2 Y1 Y2\]$' out || e2eFail "kalmeron $help printed: $(cat out)"
    [[ ! -s err ]] || e2eFail "kalmeron $help wrote to standard error: $(cat err)"
done
run 0 --version
[[ "$(head -1 out)" =~ ^kalmeron\ [0-9]+\.[0-9]+\.[0-9]+$ ]] && [[ "$(tail -n +2 out)" == "Copyright (C) 2026 The kalmeron developers
License MIT: <https://opensource.org/licenses/MIT>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law." ]] || e2eFail "--version printed: $(cat out)"
for args in "--bogus" "1" "--help extra" "-V -V" "1 2 4 2" "1 2 4 2 4 8" "-x 2"; do
    run 2 $args
    [[ ! -s out ]] || e2eFail "kalmeron $args wrote to standard output: $(cat out)"
    [[ "$(wc -l <err)" -eq 1 ]] && grep -q "^kalmeron: .*Try 'kalmeron --help'" err ||
        e2eFail "kalmeron $args: the refusal was: $(cat err)"
done

# What the user gave is shown with its control bytes as '?': a crafted
# argument would retitle or clear the terminal.
controls=$'\e]0;T\a\e[2J\x9b'
for args in "-x$controls" "--help|$controls" "1|2|4|2|$controls"; do
    IFS='|' read -ra argv <<<"$args"
    run 2 "${argv[@]}"
    ! LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f-\x9f]' err || e2eFail "kalmeron $(cat -v <<<"$args") printed: $(cat -v err)"
done
run 2 "-x$controls"
[[ "$(cat err)" == "kalmeron: unexpected argument '-x?]0;T??[2J?'. Try 'kalmeron --help'." ]] ||
    e2eFail "-x with control bytes said: $(cat -v err)"

# Standard output that fails the help or the version: a message and status
# 3, as kalmeron-render gives; a reader that went away, the status alone.
grep -q '; 3 when the$' <("$kalmeron" --help) || e2eFail "the help does not tell status 3"
for answer in --help --version; do
    status=0
    "$kalmeron" "$answer" >/dev/full 2>err || status=$?
    [[ $status -eq 3 && "$(cat err)" == "kalmeron: cannot write to standard output: No space left on device" ]] ||
        e2eFail "kalmeron $answer >/dev/full: status $status: $(cat err)"
    status=0
    "$kalmeron" "$answer" >&- 2>err || status=$?
    [[ $status -eq 3 && "$(cat err)" == "kalmeron: cannot write to standard output: Bad file descriptor" ]] ||
        e2eFail "kalmeron $answer >&-: status $status: $(cat err)"
    python3 - "$kalmeron" "$answer" <<'PY' || e2eFail "kalmeron $answer into a closed pipe did not end quietly with status 3"
import os, subprocess, sys
read, write = os.pipe()
os.close(read)  # the reader is gone before the first byte
run = subprocess.run(sys.argv[1:3], stdout=write, stderr=subprocess.PIPE)
print("status", run.returncode, "stderr", run.stderr, file=sys.stderr)
sys.exit(0 if run.returncode == 3 and run.stderr == b"" else 1)
PY
done

# No display: the report alone on standard output, one line of why, and
# status 1: the run failed.
report='^'$'\r''$|^Illegal function call in line .*'$'\r''$'
checkNoDisplay() {
    local why=$1
    [[ "$(wc -l <out)" -eq 2 ]] && ! grep -Evq "$report" out || e2eFail "without a display stdout was: $(od -c out | head)"
    [[ "$(wc -l <err)" -eq 1 ]] && grep -q "^kalmeron: cannot open a window: $why" err ||
        e2eFail "without a display stderr was: $(cat err)"
}
run 1
checkNoDisplay "neither DISPLAY nor WAYLAND_DISPLAY is set"
silent=1
while [[ -e /tmp/.X11-unix/X$silent || -e /tmp/.X$silent-lock ]]; do silent=$((silent + 1)); done
status=0
DISPLAY=:$silent "$kalmeron" </dev/null >out 2>err || status=$?
[[ $status -eq 1 ]] || e2eFail "with a display that does not answer: status $status, not 1"
# Which words SDL uses is its own; the display asked for is named, as the
# arguments are, with its control bytes as '?'.
checkNoDisplay ".*:$silent"
status=0
DISPLAY=":$silent$controls" "$kalmeron" </dev/null >out 2>err || status=$?
[[ $status -eq 1 ]] || e2eFail "with a display name of control bytes: status $status, not 1"
checkNoDisplay ".*:$silent?]0;T??\[2J?"
! LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f-\x9f]' err || e2eFail "the display's name was printed raw: $(cat -v err)"
e2eNote "passed"
