# kalmeron-render and the signals that come while it writes its file: one
# that ends it ends it at once, even while it waits for a FIFO's reader, and
# leaves no file (SIGKILL at most a hidden temporary one, never a numbered
# name); one that is ignored changes nothing.
# Usage: bash renderSignalsTest.sh KALMERON FRAMEDUMP (kalmeron-render is beside KALMERON)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

render=$(cd "$(dirname "$1")" && pwd)/kalmeron-render
[[ -x "$render" ]] || e2eFail "no kalmeron-render beside $1"
signalAt="$e2eDir/signalAt.py"
numbers=(1 2 4 2 4)
cd "$e2eWork"

isPicture() {
    [[ "$(identify -format '%wx%h' "$1" 2>/dev/null)" == 640x480 ]] || e2eFail "$1 is not a whole 640x480 picture"
}

# during WHEN SIGNAL IGNORED EXPECTED_STATUS ARGS...: runs the tool in a
# fresh folder ./run with SIGNAL sent at WHEN (see signalAt.py), IGNORED
# (a signal name, or -) ignored from the start. A run that ended before the
# signal could land is tried again.
during() {
    local when=$1 signal=$2 ignore=$3 expected=$4 result attempt
    shift 4
    local options=()
    [[ $ignore == - ]] || options=(--ignore "$ignore")
    for attempt in 1 2 3 4 5; do
        rm -rf run && mkdir run
        [[ $when == fifo ]] && mkfifo run/fifo
        result=$(python3 "$signalAt" "$when" "$signal" run "${options[@]}" -- "$render" "$@")
        [[ $result == *missed ]] || break
    done
    [[ $result == "$expected sent" ]] ||
        e2eFail "SIG$signal at the $when (ignored: $ignore), kalmeron-render $*: $result, not '$expected sent'"
}

# What is left in ./run besides the FIFO, hidden files included.
leftovers() {
    find run -mindepth 1 ! -name fifo -printf '%f\n' | sort | tr '\n' ' '
}

# Ending signals during the write, with and without -o: the signal's own
# status, and nothing left; SIGKILL leaves at most the hidden temporary file,
# never an empty or cut numbered name that later runs would skip. (A whole
# picture may be there: the write may reach its rename before the signal is
# taken.)
while read -r signal status output; do
    args=("${numbers[@]}")
    [[ $output == - ]] || args=(-o "$output" "${numbers[@]}")
    during write "$signal" - "$status" "${args[@]}"
    for file in $(leftovers); do
        if [[ $file == .* ]]; then
            [[ $signal == KILL ]] || e2eFail "SIG$signal during the write left $file"
        else
            isPicture "run/$file"
        fi
    done
done <<'TABLE'
INT  130 picture.png
TERM 143 -
HUP  129 picture.png
QUIT 131 -
USR1 138 -
ALRM 142 picture.png
KILL 137 -
TABLE

# A signal ignored from the start, as under nohup or in a script's
# background job, changes nothing: the write goes on and succeeds.
for signal in INT HUP; do
    during write "$signal" "$signal" 0 -o picture.png "${numbers[@]}"
    isPicture run/picture.png
    [[ "$(leftovers)" == "picture.png " ]] || e2eFail "ignored SIG$signal left: $(leftovers)"
done

# A FIFO with no reader: the tool waits in open(), as the shell's > would,
# and Ctrl+C still ends it.
during fifo INT - 130 -o fifo "${numbers[@]}"
[[ -p run/fifo && -z "$(leftovers)" ]] || e2eFail "SIGINT while waiting for the FIFO left: $(leftovers)"
e2eNote "passed"
