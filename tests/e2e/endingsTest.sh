# The endings of a run started with its entries on a pipe, as the README
# starts one: the close button ends it at once on the finished picture, a
# second Ctrl+C ends it too; and what the process is started with (closed
# standard streams, a small file-size limit, no session bus) never keeps it
# waiting or ends it early.
# Usage: bash endingsTest.sh KALMERON FRAMEDUMP
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

startXvfb
printf '257.5\n0\n0\n0\n0\n' >"$e2eWork/entries"  # a picture done at once

# endsWithBreak NAME: the run just ended with "*Break*" last on standard
# output and status 0.
endsWithBreak() {
    [[ $e2eStatus -eq 0 ]] || e2eFail "$1: the run ended with status $e2eStatus, not 0"
    [[ "$(cat "$e2eWork/stdout")" == *'*Break*' ]] ||
        e2eFail "$1: standard output was: $(od -c "$e2eWork/stdout" | tail -5)"
}

e2eNote "the close button on the finished picture"
startProgram "$kalmeron" <"$e2eWork/entries" >"$e2eWork/stdout" 2>"$e2eWork/stderr"
window=$(findWindow)
waitForTitle "$window" "KALMERON - done" 60
pressCloseButton "$window"
waitForEnd 10
endsWithBreak "close button"

e2eNote "Ctrl+C twice on the finished picture"
startProgram "$kalmeron" <"$e2eWork/entries" >"$e2eWork/stdout" 2>"$e2eWork/stderr"
window=$(findWindow)
waitForTitle "$window" "KALMERON - done" 60
kill -INT "$e2eProgramPid"
sleep 1
programRunning || e2eFail "one Ctrl+C ended the finished picture without a key"
kill -INT "$e2eProgramPid"
waitForEnd 10
endsWithBreak "Ctrl+C twice"

e2eNote "standard input, output and error closed"
startProgram "$kalmeron" <&- >&- 2>&-
waitForEnd 20  # the first prompt reads the end of its input: "*Break*"
[[ $e2eStatus -eq 0 ]] || e2eFail "with the standard streams closed the status was $e2eStatus, not 0"

e2eNote "a file-size limit below the sound server's memory file and a saved screen"
mkdir "$e2eWork/limited"
(
    cd "$e2eWork/limited"
    ulimit -f 4  # 2 KB: less than this picture's PNG
    status=0
    # As a shell starts it, with SIGXFSZ at its default even if ours ignores it.
    printf '1\n2\n4\n2\n4\n' | env --default-signal=XFSZ "$kalmeron" >"$e2eWork/stdout" 2>"$e2eWork/stderr" || status=$?
    echo "$status" >"$e2eWork/limited.status"
) &
limited=$!
for ((i = 0; i < 100; i++)); do
    [[ -s "$e2eWork/limited.status" ]] && break
    xdotool search --onlyvisible --name "^KALMERON - done$" >/dev/null 2>&1 && break
    sleep 0.2
done
[[ ! -s "$e2eWork/limited.status" ]] ||
    e2eFail "under ulimit -f the run ended early with status $(cat "$e2eWork/limited.status")"
window=$(findWindow)
waitForTitle "$window" "KALMERON - done" 60
sendKeys "$window" Print
waitForTitle "$window" "KALMERON - cannot write here"
[[ -z "$(ls -A "$e2eWork/limited")" ]] || e2eFail "a screen that did not fit left: $(ls -A "$e2eWork/limited")"
pressCloseButton "$window"
wait "$limited"
[[ "$(cat "$e2eWork/limited.status")" == 0 ]] ||
    e2eFail "under ulimit -f the run ended with status $(cat "$e2eWork/limited.status"), not 0"

# What the run needs and cannot have: said on standard error, with status 1,
# never a core dump or a hang. Each row: the limits, then the line's start.
needs=(
    # Every new thread's stack is larger than all the address space left.
    "-v 2000000 -s 4000000|kalmeron: cannot start a thread: "
    # One descriptor beyond the standard streams: the libraries load, the
    # main thread's wake-up pipe cannot be made.
    "-n 4|kalmeron: cannot make a pipe: "
)
for need in "${needs[@]}"; do
    limits=${need%%|*} said=${need#*|}
    e2eNote "under ulimit $limits: said, with status 1"
    (
        exec <"$e2eWork/entries" >"$e2eWork/stdout" 2>"$e2eWork/stderr"
        for fd in /proc/$BASHPID/fd/*; do  # the standard streams alone, for -n to count
            fd=${fd##*/}
            ((fd > 2)) && eval "exec $fd>&-"
        done
        # shellcheck disable=SC2086
        ulimit $limits
        exec "$kalmeron"
    ) &
    needy=$!
    for ((i = 0; i < 100; i++)); do
        kill -0 "$needy" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$needy" 2>/dev/null; then
        kill -KILL "$needy"
        e2eFail "under ulimit $limits the program hung"
    fi
    status=0
    wait "$needy" || status=$?
    [[ $status -eq 1 ]] || e2eFail "under ulimit $limits the run ended with status $status, not 1"
    grep -q "^$said" "$e2eWork/stderr" || e2eFail "under ulimit $limits standard error said: $(cat "$e2eWork/stderr")"
done

e2eNote "no session bus: none is launched"
mkdir "$e2eWork/bin"
cat >"$e2eWork/bin/dbus-launch" <<LAUNCH
#!/bin/sh
touch "$e2eWork/launched"
exit 1
LAUNCH
chmod +x "$e2eWork/bin/dbus-launch"
PATH="$e2eWork/bin:$PATH" startProgram env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR \
    "$kalmeron" <"$e2eWork/entries" >"$e2eWork/stdout" 2>"$e2eWork/stderr"
findWindow >/dev/null
stopProgram TERM 143
[[ ! -e "$e2eWork/launched" ]] || e2eFail "the program ran dbus-launch from PATH"
e2eNote "passed"
