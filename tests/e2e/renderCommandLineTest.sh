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

isPicture() {
    [[ "$(identify -format '%wx%h' "$1" 2>/dev/null)" == 640x480 ]] || e2eFail "$1 is not a whole 640x480 picture"
}

# Leftovers of a write: temporary files beside the target.
noTemporaryFiles() {
    local stray
    stray=$(find "$1" -name '.*.png.*')
    [[ -z "$stray" ]] || e2eFail "temporary files left behind: $stray"
}

# Help and version on standard output; a usage error is one line and a pointer to --help.
run 0 --help
grep -q '^usage: kalmeron-render ' out || e2eFail "--help printed: $(cat out)"
run 0 -V
[[ "$(head -1 out)" =~ ^kalmeron-render\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || e2eFail "-V printed: $(cat out)"
for args in "--bogus 1 2 4 2 4" "-t 0 1 2 4 2 4" "1 2 4" "-o"; do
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
# user may write. (A loop of links is a case of renderTest.)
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

# Standard output: refused on a terminal, quiet status 3 when the reader is gone.
status=0
script -qec "$render -o - ${numbers[*]}" /dev/null >tty.out 2>&1 </dev/null || status=$?
[[ $status -eq 2 ]] || e2eFail "-o - on a terminal: status $status, not 2: $(cat tty.out)"
grep -q 'standard output is a terminal' tty.out || e2eFail "-o - on a terminal said: $(cat tty.out)"
python3 - "$render" "${numbers[@]}" <<'PY' || e2eFail "a closed pipe did not end the tool quietly with status 3"
import os, subprocess, sys
read, write = os.pipe()
os.close(read)  # the reader is gone before the first byte
run = subprocess.run(sys.argv[1:2] + ["-o", "-"] + sys.argv[2:], stdout=write, stderr=subprocess.PIPE)
print("status", run.returncode, "stderr", run.stderr, file=sys.stderr)
sys.exit(0 if run.returncode == 3 and run.stderr == b"" else 1)
PY
e2eNote "passed"
