# Sourced by the end-to-end tests: a private X server, the program under
# test in it, real key events and window screenshots compared pixel for pixel.
# Every helper fails the test loudly; the trap takes everything down.
# Sourced with the test's own arguments, KALMERON FRAMEDUMP (what CMake
# passes every test): they are `kalmeron` and `frameDump` from here on.

set -euo pipefail

kalmeron=${1:-}
frameDump=${2:-}
e2eDir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

e2eFail() {
    echo "FAIL: $*" >&2
    exit 1
}

e2eNote() {
    echo "e2e: $*" >&2
}

# needTool TOOL WHY: fails the test when TOOL is not installed.
needTool() {
    command -v "$1" >/dev/null 2>&1 || e2eFail "'$1' is not installed ($2)"
}

for tool in Xvfb xdotool import convert compare identify; do
    needTool "$tool" "the end-to-end tests need xvfb, xdotool and imagemagick"
done

# Every title the window can have: its name, the run state (a finished
# picture's with the rates under the pointer), or for a few seconds where
# Print Screen saved the screen or why a zoom goes no further.
e2eTitles='^KALMERON( - (paused|done( - across [^,]+, down .+)?|saved kalmeron-[0-9]+\.png|cannot write here|as (deep|far) as singles go))?$'

e2eWork=$(mktemp -d "${TMPDIR:-/tmp}/kalmeron-e2e.XXXXXX")
e2eXvfbPid=""
e2eWmPid=""
e2eProgramPid=""
e2eKeep=${E2E_KEEP:-0}  # 1 keeps the work directory (screenshots) after a pass too

e2eCleanup() {
    local status=$?
    if [[ -n "$e2eProgramPid" ]] && kill -0 "$e2eProgramPid" 2>/dev/null; then
        kill -KILL "$e2eProgramPid" 2>/dev/null || true
        wait "$e2eProgramPid" 2>/dev/null || true
    fi
    if [[ -n "$e2eWmPid" ]]; then
        kill "$e2eWmPid" 2>/dev/null || true
        wait "$e2eWmPid" 2>/dev/null || true
    fi
    if [[ -n "$e2eXvfbPid" ]]; then
        kill "$e2eXvfbPid" 2>/dev/null || true
        wait "$e2eXvfbPid" 2>/dev/null || true
    fi
    if [[ $status -ne 0 || $e2eKeep -eq 1 ]]; then
        echo "e2e: evidence kept in $e2eWork" >&2
    else
        rm -rf "$e2eWork"
    fi
}
trap e2eCleanup EXIT

# Starts a private X server on a free display and points DISPLAY at it. The
# screen is 1280x1024 unless E2E_SCREEN says otherwise (WIDTHxHEIGHTxDEPTH).
# The server picks the display itself and says which once it listens: a
# number picked here could belong to a server this test cannot see (one of
# another file system root shares the abstract sockets), and the test would
# then talk to that one.
startXvfb() {
    local screen=${E2E_SCREEN:-1280x1024x24}
    local display="" waited
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$e2eWork/display" >"$e2eWork/xvfb.log" 2>&1 &
    e2eXvfbPid=$!
    for waited in $(seq 1 100); do
        read -r display <"$e2eWork/display" && break  # the whole line, once written
        display=""
        kill -0 "$e2eXvfbPid" 2>/dev/null || break
        sleep 0.1
    done
    if [[ -z "$display" ]]; then
        cat "$e2eWork/xvfb.log" >&2 || true
        e2eFail "could not start Xvfb"
    fi
    export DISPLAY=":$display"
    DISPLAY=":$display" xdotool getdisplaygeometry >/dev/null 2>&1 || e2eFail "Xvfb on $DISPLAY does not answer"
    e2eNote "Xvfb on $DISPLAY ($screen)"
}

# A window manager on the private X server, for what only one can do (full
# screen). Call after startXvfb.
startWindowManager() {
    needTool evilwm "full screen needs a window manager"
    needTool xprop "x11-utils: it sees the manager start"
    # "fixed" is built into every X server: evilwm's own default font needs
    # font packages a fresh machine does not have.
    evilwm -fn fixed >"$e2eWork/wm.log" 2>&1 &
    e2eWmPid=$!
    local waited
    for waited in $(seq 1 50); do
        kill -0 "$e2eWmPid" 2>/dev/null || break
        # A running manager holds the root window's substructure redirect.
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    cat "$e2eWork/wm.log" >&2 || true
    e2eFail "the window manager did not start"
}

# Starts the program in the background with the rest of the arguments as
# its command line, standard input and output redirected as the caller set
# them up; its pid is in e2eProgramPid.
startProgram() {
    # Without the explicit <&0 a background job's input would be /dev/null.
    "$@" <&0 &
    e2eProgramPid=$!
}

# startOnTerminal DIRECTORY OUTPUT [LAUNCHER...]: starts the program under
# test as from a terminal of its own (ptyRun.py), in DIRECTORY, through
# LAUNCHER when one is given (taskset, say), with the arguments in the array
# e2eProgramArgs; what the terminal shows goes to OUTPUT and ptyRun's pid is
# in e2eProgramPid. With e2eTerminalInput set (see openTerminalInput), what
# is written to that descriptor is typed into the terminal.
e2eProgramArgs=()
startOnTerminal() {
    local directory=$1 output=$2
    shift 2
    needTool python3 "it provides the terminal"
    (cd "$directory" && PTY_INPUT=${e2eTerminalInput:+$e2eWork/terminal-input} \
        exec "$@" python3 "$e2eDir/ptyRun.py" "$output" "$kalmeron" "${e2eProgramArgs[@]}") </dev/null &
    e2eProgramPid=$!
}

# openTerminalInput: a named pipe that the next startOnTerminal types into
# its terminal, held open on the descriptor e2eTerminalInput:
# typeIntoTerminal TEXT (printf's escapes apply).
e2eTerminalInput=""
openTerminalInput() {
    mkfifo "$e2eWork/terminal-input"
    exec {e2eTerminalInput}<>"$e2eWork/terminal-input"
}

typeIntoTerminal() {
    [[ -n "$e2eTerminalInput" ]] || e2eFail "typeIntoTerminal without openTerminalInput"
    # shellcheck disable=SC2059
    printf "$1" >&"$e2eTerminalInput"
}

# openInputPipe: a named pipe for the program's standard input, held open
# read-write on the descriptor e2eInput so that it neither blocks nor ends.
openInputPipe() {
    mkfifo "$e2eWork/input"
    exec {e2eInput}<>"$e2eWork/input"
}

# makeFrame FILE [ENTRY...]: the fake platform's frame for those entries.
makeFrame() {
    "$frameDump" "$@" || e2eFail "frameDump could not make $(basename "$1")"
}

programRunning() {
    [[ -n "$e2eProgramPid" ]] && kill -0 "$e2eProgramPid" 2>/dev/null
}

# Prints the id of the program's window once it is mapped.
findWindow() {
    local id
    id=$(timeout 30 xdotool search --sync --onlyvisible --name "$e2eTitles" 2>/dev/null | head -n 1) ||
        e2eFail "no window titled KALMERON appeared"
    [[ -n "$id" ]] || e2eFail "no window titled KALMERON appeared"
    echo "$id"
}

windowGone() {
    ! xdotool search --name "$e2eTitles" >/dev/null 2>&1
}

focusWindow() {
    xdotool windowfocus --sync "$1" || e2eFail "could not focus window $1"
}

# Real key events (through the X test extension) to the focused window:
# sendKeys WINDOW keysym...   and   typeText WINDOW "text"
sendKeys() {
    local window=$1
    shift
    focusWindow "$window"
    xdotool key --delay 30 -- "$@" || e2eFail "xdotool could not send keys $*"
}

typeText() {
    focusWindow "$1"
    xdotool type --delay 30 -- "$2" || e2eFail "xdotool could not type '$2'"
}

# typeEntries WINDOW ENTRY...: each entry typed, then Return.
typeEntries() {
    local window=$1 entry
    shift
    for entry in "$@"; do
        typeText "$window" "$entry"
        sendKeys "$window" Return
    done
}

windowTitle() {
    xdotool getwindowname "$1" 2>/dev/null || e2eFail "window $1 has no title"
}

# waitForTitle WINDOW TITLE [SECONDS]: fails when the title is not TITLE
# within SECONDS (default 10).
waitForTitle() {
    local window=$1 expected=$2 seconds=${3:-10} i title=""
    for ((i = 0; i < seconds * 10; i++)); do
        title=$(xdotool getwindowname "$window" 2>/dev/null) || title=""
        [[ "$title" == "$expected" ]] && return 0
        sleep 0.1
    done
    e2eFail "the window's title was '$title', not '$expected'"
}

# The window's place on the screen and its size: "X Y WIDTH HEIGHT".
windowGeometry() {
    local X Y WIDTH HEIGHT WINDOW SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")" || e2eFail "no geometry for window $1"
    echo "$X $Y $WIDTH $HEIGHT"
}

# waitForGeometry WINDOW WIDTH HEIGHT [X Y]: fails when the window does not
# have that size (and place) within 10 s.
waitForGeometry() {
    local window=$1 i geometry="" x y w h
    shift
    for ((i = 0; i < 100; i++)); do
        geometry=$(windowGeometry "$window")
        read -r x y w h <<<"$geometry"
        if [[ "$w $h" == "$1 $2" && ($# -lt 4 || "$x $y" == "$3 $4") ]]; then return 0; fi
        sleep 0.1
    done
    e2eFail "window $window is at '$geometry' (x y width height), not ${1}x$2${3:+ at $3,$4}"
}

# Prints how many pixels of a saved screen (a 640x480 PNG) differ from the
# frame; "size WxH" when it is not 640x480.
savedScreenDifference() {
    local saved=$1 frame=$2 size
    size=$(identify -format '%wx%h' "$saved") || e2eFail "$saved is no picture"
    [[ "$size" == 640x480 ]] || {
        echo "size $size"
        return 0
    }
    compare -metric AE "$saved" "$frame" null: 2>&1 || true
}

# screenshot WINDOW FILE.png
screenshot() {
    import -window "$1" "$2" 2>"$e2eWork/import.log" || {
        cat "$e2eWork/import.log" >&2
        e2eFail "could not take a screenshot of window $1"
    }
}

# Prints how many pixels of the screenshot differ from the 640x480 frame,
# the frame blown up to the screenshot's whole-number scale first; prints
# "size WxH" when the screenshot is no whole multiple of 640x480.
frameDifference() {
    local shot=$1 frame=$2 width height
    read -r width height < <(identify -format '%w %h\n' "$shot")
    if ((width % 640 != 0 || height % 480 != 0 || width / 640 != height / 480)); then
        echo "size ${width}x${height}"
        return 0
    fi
    # Cached per frame and size: a test may wait for several frames.
    local scaled="$e2eWork/expected-$(basename "$frame" .ppm)-${width}x${height}.png"
    [[ -e "$scaled" ]] || convert "$frame" -sample "${width}x${height}!" "$scaled"
    # compare exits 1 when the pictures differ; the count is what matters.
    compare -metric AE "$shot" "$scaled" null: 2>&1 || true
}

# waitForFrame WINDOW FRAME.ppm [SECONDS]: screenshots every half second
# until one equals the frame exactly; fails with the last difference.
waitForFrame() {
    local window=$1 frame=$2 seconds=${3:-120}
    local shot="$e2eWork/window.png" difference="none taken" tries=$((seconds * 2)) i
    for ((i = 0; i < tries; i++)); do
        programRunning || e2eFail "the program ended while its picture was awaited"
        if screenshot "$window" "$shot" 2>/dev/null; then
            difference=$(frameDifference "$shot" "$frame")
            [[ "$difference" == "0" ]] && return 0
        fi
        sleep 0.5
    done
    local width="" height=""
    read -r width height < <(identify -format '%w %h\n' "$shot" 2>/dev/null) || true
    compare "$shot" "$e2eWork/expected-$(basename "$frame" .ppm)-${width}x${height}.png" \
        "$e2eWork/difference.png" 2>/dev/null || true
    e2eFail "the window never showed the expected frame (last screenshot: $difference differing pixels; see $shot)"
}

# waitForDrawnBelow WINDOW ROW [SECONDS]: screenshots until the window shows
# something other than black at or below pixel row ROW of the 640x480 frame
# (whatever the window's scale): the picture's scan has got that far. As
# quick a loop as a screenshot allows, for what comes next may race the
# scan. Fails after SECONDS (default 30).
waitForDrawnBelow() {
    local window=$1 row=$2 seconds=${3:-30} width height top brightest end
    read -r _ _ width height < <(windowGeometry "$window")
    top=$((row * width / 640))
    end=$((SECONDS + seconds))
    while ((SECONDS < end)); do
        programRunning || e2eFail "the program ended before it drew below row $row"
        brightest=$(import -window "$window" -crop "${width}x$((height - top))+0+$top" miff:- 2>/dev/null |
            convert - -format '%[fx:maxima]' info: 2>/dev/null) || brightest=""
        [[ -n "$brightest" && "$brightest" != "0" ]] && return 0
    done
    e2eFail "nothing was drawn below row $row within $seconds s"
}

# waitForStill WINDOW FILE [SECONDS]: screenshots until two taken a fifth of
# a second apart are the same (all the program drew is on the screen); the
# last is left in FILE. Fails after SECONDS (default 10).
waitForStill() {
    local window=$1 file=$2 seconds=${3:-10} previous="$e2eWork/still.png" i
    screenshot "$window" "$previous"
    for ((i = 0; i < seconds * 5; i++)); do
        sleep 0.2
        screenshot "$window" "$file"
        [[ "$(compare -metric AE "$previous" "$file" null: 2>&1 || true)" == "0" ]] && return 0
        cp "$file" "$previous"
    done
    e2eFail "the window kept changing for $seconds s"
}

# waitForScreen WINDOW FILE [SECONDS]: screenshots until one is FILE (a
# screenshot of the window taken before), pixel for pixel; returns 1 after
# SECONDS (default 10), with the last difference noted, for the caller to
# say what that means.
waitForScreen() {
    local window=$1 file=$2 seconds=${3:-10} shot="$e2eWork/screen.png" i difference=""
    for ((i = 0; i < seconds * 5; i++)); do
        screenshot "$window" "$shot"
        difference=$(compare -metric AE "$file" "$shot" null: 2>&1 || true)
        [[ "$difference" == "0" ]] && return 0
        sleep 0.2
    done
    e2eNote "the window did not show $(basename "$file") again within $seconds s ($difference differing pixels)"
    return 1
}

# CPU time (user + system, in clock ticks) the program has used so far.
programCpuTicks() {
    local stat
    stat=$(<"/proc/$e2eProgramPid/stat") || e2eFail "the program is not running"
    # Fields after the parenthesised name: state is field 3, utime 14, stime 15.
    stat=${stat##*) }
    read -r -a fields <<<"$stat"
    echo $((fields[11] + fields[12]))
}

# How often the program's main thread has gone to sleep so far: a loop that
# ticks while nothing happens shows here even when it costs next to no CPU.
mainThreadWakeups() {
    awk '/^voluntary_ctxt_switches|^nonvoluntary_ctxt_switches/ {n += $2} END {print n}' \
        "/proc/$e2eProgramPid/task/$e2eProgramPid/status" || e2eFail "the program is not running"
}

# Waits up to SECONDS for the program to end; its exit status is then in
# e2eStatus (no subshell may do this: only the shell that started it can wait).
e2eStatus=""
waitForEnd() {
    local seconds=$1 waited status=0
    for ((waited = 0; waited < seconds * 10; waited++)); do
        # An ended child stays a zombie (and answers kill -0) until waited for.
        [[ "$(awk '{print $3}' "/proc/$e2eProgramPid/stat" 2>/dev/null)" =~ ^(Z|)$ ]] && break
        sleep 0.1
    done
    [[ "$(awk '{print $3}' "/proc/$e2eProgramPid/stat" 2>/dev/null)" =~ ^(Z|)$ ]] ||
        e2eFail "the program did not end within $seconds s"
    wait "$e2eProgramPid" || status=$?
    [[ ! -e /proc/$e2eProgramPid ]] || e2eFail "process $e2eProgramPid is still there after its end"
    e2eProgramPid=""
    e2eStatus=$status
}

# stopProgram SIGNAL EXPECTED_STATUS: sends the signal, waits for the end
# and checks the status and that neither process nor window is left.
stopProgram() {
    local signal=$1 expected=$2 waited
    kill "-$signal" "$e2eProgramPid"
    waitForEnd 10
    [[ $e2eStatus -eq $expected ]] || e2eFail "after SIG$signal the status was $e2eStatus, not $expected"
    for waited in $(seq 1 50); do
        windowGone && return 0
        sleep 0.1
    done
    e2eFail "the window is still there after SIG$signal"
}

# pressCloseButton WINDOW: what a window manager sends when its close button
# is clicked.
pressCloseButton() {
    needTool python3 "it presses the close button"
    python3 "$e2eDir/closeButton.py" "$1" || e2eFail "could not press the close button of $1"
}
