# kalmeron-render as a script uses it: options, one-line usage errors, and
# output that is a whole picture or nothing, never a broken or clobbered file.
# Usage: bash renderCommandLineTest.sh KALMERON FRAMEDUMP (kalmeron-render is beside KALMERON)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

render=$(cd "$(dirname "$1")" && pwd)/kalmeron-render
[[ -x "$render" ]] || e2eFail "no kalmeron-render beside $1"
numbers=(1 2 4 2 4)
cd "$e2eWork"

# run EXPECTED_STATUS ARGS...: runs the tool with stdout and stderr kept.
run() {
    local expected=$1 status=0
    shift
    "$render" "$@" >out 2>err || status=$?
    [[ $status -eq $expected ]] || e2eFail "kalmeron-render $*: status $status, not $expected; stderr: $(cat err)"
}

# isPicture FILE [WIDTHxHEIGHT]: a whole picture of that size (640x480 if not given).
isPicture() {
    local size=${2:-640x480}
    [[ "$(identify -format '%wx%h' "$1" 2>/dev/null)" == "$size" ]] || e2eFail "$1 is not a whole $size picture"
    identify -verbose "$1" >/dev/null 2>&1 || e2eFail "$1 does not decode to its end"
}

# Leftovers of a write: temporary files beside the target.
noTemporaryFiles() {
    local stray
    stray=$(find "$1" -name '.kalmeron-*')
    [[ -z "$stray" ]] || e2eFail "temporary files left behind: $stray"
}

# Help and version on standard output; a usage error is one line and a pointer to --help.
run 0 --help
grep -q '^usage: kalmeron-render ' out || e2eFail "--help printed: $(cat out)"
run 0 -V
[[ "$(head -1 out)" =~ ^kalmeron-render\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || e2eFail "-V printed: $(cat out)"
for args in "--bogus 1 2 4 2 4" "-t 0 1 2 4 2 4" "1 2 4" "-o" "--scale 0 1 2 4 2 4" "-s 33 1 2 4 2 4" \
    "--scale=x 1 2 4 2 4"; do
    run 2 $args
    [[ ! -s out ]] || e2eFail "kalmeron-render $args wrote to standard output"
    [[ "$(wc -l <err)" -eq 2 && "$(sed -n 2p err)" == "Try 'kalmeron-render --help' for more information." ]] ||
        e2eFail "kalmeron-render $args: the usage error was: $(cat err)"
done
run 2 -o x.png 1 2 4 2 abc
[[ "$(cat err)" == "kalmeron-render: y2: 'abc' is not a number" ]] || e2eFail "a refused number said: $(cat err)"
[[ ! -e x.png ]] || e2eFail "a refused number still wrote a file"

# Without -o: the next free numbered name, printed; someone's file stays.
mkdir numbered
echo "someone's" >numbered/kalmeron-0001.png
(cd numbered && run 0 "${numbers[@]}" && cp out ../numbered.out)
[[ "$(cat numbered.out)" == kalmeron-0002.png ]] || e2eFail "without -o it printed: $(cat numbered.out)"
[[ "$(cat numbered/kalmeron-0001.png)" == "someone's" ]] || e2eFail "kalmeron-0001.png was overwritten"
isPicture numbered/kalmeron-0002.png

# Negative numbers are operands, with options after them.
run 0 1 -3 12 -3 12 -o negative.png -t 2
isPicture negative.png

# A poster: the picture of a screen N times wider and higher, which says
# how to draw it again.
run 0 --scale 3 -o poster.png "${numbers[@]}"
isPicture poster.png 1920x1440
[[ "$(identify -format '%[Comment]' poster.png)" == "kalmeron-render --scale 3 1 2 4 2 4" ]] ||
    e2eFail "the poster's comment is: $(identify -format '%[Comment]' poster.png)"

# Its rows go out as they are settled: a poster takes no more memory than
# the picture of the screen, not the 20 MB of its pixels.
# (GNU time's %M: a child of Python would count Python's own pages too.)
needTool /usr/bin/time "the peak memory of a render is measured with GNU time"
peakKilobytes() {
    /usr/bin/time -f %M -o peak "$render" -o /dev/null "$@" || e2eFail "kalmeron-render $* failed"
    cat peak
}
screen=$(peakKilobytes 257 2 4 2 4)
poster=$(peakKilobytes --scale 8 257 2 4 2 4)
echo "peak resident set: the screen's picture $screen KB, at --scale 8 $poster KB" >&2
((poster <= screen + 4096)) || e2eFail "a poster took $poster KB, the screen's picture $screen KB: its rows were kept"

# A poster whose file fills up halfway ends there with nothing left (the
# scan stops at once: renderToolTest).
status=0
(ulimit -f 64; exec "$render" --scale 8 -o big.png "${numbers[@]}") 2>err || status=$?
[[ $status -eq 3 ]] || e2eFail "a poster under ulimit -f: status $status, not 3"
grep -q 'cannot write big.png: File too large' err || e2eFail "a poster under ulimit -f said: $(cat err)"
[[ ! -e big.png ]] || e2eFail "a poster under ulimit -f left big.png"
noTemporaryFiles .

# On a terminal, a long render tells how far it is, on one line that fits
# the terminal's width, follows it when the terminal is resized and is wiped
# at the end, as a terminal shows it; -q keeps it quiet.
/usr/bin/python3 -c 'import pyte' 2>/dev/null || e2eFail "python3-pyte is not installed (the progress line's screen)"
/usr/bin/python3 "$e2eDir/progressWidth.py" "$render" "$e2eWork" || e2eFail "the progress line on a terminal"
status=0
python3 "$e2eDir/ptyRun.py" progress.out "$render" -q -t 1 --scale 10 -o progress.png 250 2 4 2 4 || status=$?
[[ $status -eq 0 ]] || e2eFail "a quiet render on a terminal: status $status: $(cat progress.out)"
isPicture progress.png 6400x4800
[[ ! -s progress.out ]] || e2eFail "-q on a terminal still wrote: $(cat -v progress.out)"

# A file size limit below the picture's size: the existing file is untouched
# and no partial file is left (the tool must not die of SIGXFSZ either).
echo "the old picture" >existing.png
status=0
(ulimit -f 4; exec "$render" -o existing.png "${numbers[@]}") 2>err || status=$?
[[ $status -eq 3 ]] || e2eFail "under ulimit -f: status $status, not 3"
grep -q 'File too large' err || e2eFail "under ulimit -f it said: $(cat err)"
[[ "$(cat existing.png)" == "the old picture" ]] || e2eFail "under ulimit -f the existing file was changed"
noTemporaryFiles .

# Short of threads (a limit on address space leaves no room for their
# stacks, as a limit on processes does for an ordinary user): the scan goes
# on with the threads it got, or on one alone, to the same picture. More
# threads than cores cost no more memory than one a core.
run 0 -t 1 -o one.png "${numbers[@]}"
status=0
(ulimit -v 100000; exec "$render" -t 16 -o limited.png "${numbers[@]}") 2>err || status=$?
[[ $status -eq 0 ]] || e2eFail "-t 16 under ulimit -v: status $status: $(cat err)"
cmp -s one.png limited.png || e2eFail "-t 16 under ulimit -v drew another picture than -t 1"
python3 - "$render" "${numbers[@]}" <<'PY' || e2eFail "-t 1024 takes more memory than a thread a core"
import os, subprocess, sys
def peakKilobytes(threads):
    child = subprocess.Popen(sys.argv[1:2] + ["-t", str(threads), "-o", "/dev/null"] + sys.argv[2:])
    _, status, usage = os.wait4(child.pid, 0)
    assert status == 0, status
    return usage.ru_maxrss
cores, many = peakKilobytes(len(os.sched_getaffinity(0))), peakKilobytes(1024)
print("peak resident set: a thread a core", cores, "KB, -t 1024", many, "KB", file=sys.stderr)
sys.exit(0 if many <= cores + 16 * 1024 else 1)
PY

# A full device is written directly and reported; a device is never replaced.
run 3 -o /dev/full "${numbers[@]}"
grep -q 'No space left on device' err || e2eFail "-o /dev/full said: $(cat err)"
run 0 -o /dev/null "${numbers[@]}"
[[ -c /dev/null ]] || e2eFail "/dev/null is no longer a device"

# A symbolic link is written through: the link stays, its target is replaced.
echo old >target.png
ln -s target.png link.png
run 0 -o link.png "${numbers[@]}"
[[ -L link.png ]] || e2eFail "the link was replaced"
isPicture target.png

# What the shell's > refuses is refused with its reason and left as it was: a
# read-only file, for an ordinary user (root's > writes it), in a folder that
# user may write. (A loop of links is a case of renderToolTest.)
mkdir readOnly
echo "kept" >readOnly/kept.png
chmod 444 readOnly/kept.png
asUser=()
if [[ $(id -u) -eq 0 ]]; then
    needTool setpriv "a read-only file is refused to an ordinary user"
    asUser=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chmod 711 "$e2eWork"
    chmod 777 readOnly
fi
status=0
"${asUser[@]}" "$render" -o readOnly/kept.png "${numbers[@]}" 2>err || status=$?
[[ $status -eq 3 ]] || e2eFail "a read-only file: status $status, not 3: $(cat err)"
grep -q 'cannot write readOnly/kept.png: Permission denied' err || e2eFail "a read-only file said: $(cat err)"
[[ "$(cat readOnly/kept.png)" == kept && "$(ls -A readOnly)" == kept.png ]] || e2eFail "the read-only file was replaced"

# A limit on processes, which root is spared, leaves the scan a thread or
# two, or none: the same picture, as under the limit on address space.
mkdir fewProcesses
[[ ${#asUser[@]} -eq 0 ]] || chmod 777 fewProcesses
status=0
(ulimit -u 4; exec "${asUser[@]}" "$render" -t 16 -o fewProcesses/picture.png "${numbers[@]}") 2>err || status=$?
[[ $status -eq 0 ]] || e2eFail "-t 16 under ulimit -u: status $status: $(cat err)"
cmp -s one.png fewProcesses/picture.png || e2eFail "-t 16 under ulimit -u drew another picture than -t 1"

# A path naming one of the tool's descriptors is written into that
# descriptor, as "-o -" is: into a pipe, or appended to a log opened with >>.
while read -r path how; do
    echo "the log's head" >log
    if [[ $how == pipe ]]; then
        "$render" -o "$path" "${numbers[@]}" 3>&1 | cat >>log
    else
        "$render" -o "$path" "${numbers[@]}" >>log 3>>log
    fi
    [[ "$(head -1 log)" == "the log's head" ]] || e2eFail "-o $path ($how) replaced the log"
    tail -c +16 log >logged.png
    isPicture logged.png
done <<'TABLE'
/dev/stdout pipe
/dev/stdout append
/dev/fd/3 pipe
/proc/self/fd/3 append
TABLE

# Standard output closed: help is an error, and a chosen name that cannot be
# told is a picture nobody knows of, which is not kept.
mkdir closed
for args in "--help" "${numbers[*]}"; do
    status=0
    (cd closed && exec "$render" $args) >&- 2>err || status=$?
    [[ $status -eq 3 ]] || e2eFail "kalmeron-render $args with standard output closed: status $status, not 3"
    grep -q 'Bad file descriptor' err || e2eFail "kalmeron-render $args with standard output closed said: $(cat err)"
    [[ -z "$(ls -A closed)" ]] || e2eFail "with standard output closed it left: $(ls -A closed)"
done

# What the user gave is shown with its control bytes as '?' in every
# message: a crafted name would retitle or clear the terminal.
controls=$'\e]0;T\a\e[2J\x9b'
shownControls() {
    run "$@"
    ! LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f-\x9f]' err || e2eFail "kalmeron-render $* printed: $(cat -v err)"
    grep -qF '?]0;T??[2J?' err || e2eFail "kalmeron-render $* said: $(cat -v err)"
}
shownControls 3 -o "no/$controls" "${numbers[@]}"
shownControls 2 --scale "$controls" "${numbers[@]}"
shownControls 2 "--$controls" "${numbers[@]}"
shownControls 2 1 2 4 2 "$controls"

# A run-time error still writes the picture drawn up to it, whole.
run 1 -o partial.png 256 0 0 0 4e14
isPicture partial.png
noTemporaryFiles .

# An interrupted render leaves nothing behind.
mkdir interrupted
for signal in INT TERM; do
    # A background job of a script starts with SIGINT ignored.
    env --default-signal=INT "$render" -t 1 -o interrupted/picture.png "${numbers[@]}" 2>/dev/null &
    pid=$!
    sleep 0.3
    kill -"$signal" "$pid"
    status=0
    wait "$pid" || status=$?
    [[ $status -ne 0 ]] || e2eFail "the render finished before SIG$signal came; the test needs a slower one"
    [[ -z "$(ls -A interrupted)" ]] || e2eFail "SIG$signal left files: $(ls -A interrupted)"
done

# A terminal is refused as the output, whatever names it; quiet status 3
# when standard output's reader is gone.
ln -s /dev/tty ttyLink.png
while read -r path redirection; do
    status=0
    script -qec "$render -o $path ${numbers[*]} $redirection" /dev/null >tty.out 2>&1 </dev/null || status=$?
    [[ $status -eq 2 ]] || e2eFail "-o $path on a terminal: status $status, not 2: $(cat -v tty.out | head -c 300)"
    grep -q "is a terminal" tty.out || e2eFail "-o $path on a terminal said: $(cat -v tty.out | head -c 300)"
    ! grep -aq IEND tty.out || e2eFail "-o $path wrote the picture into the terminal"
done <<'TABLE'
-
/dev/stdout
/dev/stderr
/dev/fd/2
/proc/self/fd/0
/dev/tty
ttyLink.png
/dev/fd/3 3>/dev/tty
TABLE
python3 - "$render" "${numbers[@]}" <<'PY' || e2eFail "a closed pipe did not end the tool quietly with status 3"
import os, subprocess, sys
read, write = os.pipe()
os.close(read)  # the reader is gone before the first byte
run = subprocess.run(sys.argv[1:2] + ["-o", "-"] + sys.argv[2:], stdout=write, stderr=subprocess.PIPE)
print("status", run.returncode, "stderr", run.stderr, file=sys.stderr)
sys.exit(0 if run.returncode == 3 and run.stderr == b"" else 1)
PY
e2eNote "passed"
