# Exploring in the window: the wheel zooms about the pointer, a drag pans,
# Shift+drag zooms into a box, Esc ends a drag, the right button and the
# mouse's Back button go back and its Forward button forward, and each view
# is a fresh run of the program typed its numbers, in the same window and
# the same process, leaving no thread behind. Each picture equals the one the fake platform draws for the
# numbers the independent model (tests/explore/shortestDecimal.py) gives
# for the gesture; the title shows the rates under the pointer on a
# finished picture; the terminal given back holds one line a view.
# Usage: bash exploreWindowTest.sh KALMERON FRAMEDUMP
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

model="$e2eDir/../explore/shortestDecimal.py"
startXvfb
terminal="$e2eWork/terminal.out"

# nextView RULE NUMBER...: the model's five texts for the gesture on the view in `view`.
nextView() {
    local rule=$1
    shift
    python3 "$model" "$rule" "${view[@]}" "$@" || e2eFail "the model failed on $rule ${view[*]} $*"
}

# screenAt X Y: the screen's place (fractions of its pixels) under window pixel X, Y.
screenAt() {
    python3 -c "import sys; s = $scale; print((int(sys.argv[1]) + 0.5) / s, (int(sys.argv[2]) + 0.5) / s)" "$1" "$2"
}

# expectView NAME: waits for the picture of `view` and its title "done".
expectView() {
    makeFrame "$e2eWork/$1.ppm" "${view[@]}"
    waitForFrame "$window" "$e2eWork/$1.ppm" 60
    waitForTitle "$window" "KALMERON - done" 20
    views+=("${view[*]}")
}

views=()
view=(1 2 4 2 4)
e2eProgramArgs=("${view[@]}")
startOnTerminal "$e2eWork" "$terminal"
window=$(findWindow)
expectView first
read -r windowX windowY width height < <(windowGeometry "$window")
# programThreads: how many threads the program (ptyRun's child) has now.
programThreads() {
    local pid
    pid=$(pgrep -P "$e2eProgramPid" -x kalmeron) || e2eFail "the program is not running"
    ls "/proc/$pid/task" | wc -l
}
threadsAtFirst=$(programThreads)
scale=$((width / 640))
((scale >= 1 && width == 640 * scale && height == 480 * scale)) || e2eFail "the window is ${width}x$height"

e2eNote "the rates under the pointer in the title"
xdotool mousemove --window "$window" 100 100
sleep 0.3
xdotool mousemove --window "$window" 0 0
waitForTitle "$window" "KALMERON - done - across -2, down -2" 10

e2eNote "a wheel notch zooms in about the pointer"
px=$((201 * scale)) py=$((151 * scale))
xdotool mousemove --window "$window" "$px" "$py"
sleep 0.3
read -r sx sy < <(screenAt "$px" "$py")
read -r -a view < <(nextView zoom "$sx" "$sy" 2)
xdotool click --window "$window" 4
expectView zoomed

e2eNote "a drag pans"
xdotool mousemove --window "$window" $((300 * scale)) $((200 * scale))
xdotool mousedown --window "$window" 1
for step in 1 2 3 4; do
    xdotool mousemove --window "$window" $(((300 + 10 * step) * scale)) $(((200 - 5 * step) * scale))
    sleep 0.05
done
xdotool mouseup --window "$window" 1
read -r -a view < <(nextView pan 40 -20)
expectView panned

e2eNote "Shift+drag zooms into a box"
xdotool mousemove --window "$window" $((100 * scale)) $((100 * scale))
xdotool keydown --window "$window" shift
xdotool mousedown --window "$window" 1
xdotool mousemove --window "$window" $((180 * scale)) $((150 * scale))
sleep 0.05
xdotool mousemove --window "$window" $((260 * scale)) $((200 * scale))
sleep 0.05
xdotool mouseup --window "$window" 1
xdotool keyup --window "$window" shift
read -r -a view < <(nextView box "$(screenAt $((100 * scale)) 0 | cut -d' ' -f1)" "$(screenAt 0 $((100 * scale)) | cut -d' ' -f2)" \
    "$(screenAt $((260 * scale)) 0 | cut -d' ' -f1)" "$(screenAt 0 $((200 * scale)) | cut -d' ' -f2)")
expectView boxed

e2eNote "Esc during a drag leaves the view as it is"
xdotool mousedown --window "$window" 1
xdotool mousemove --window "$window" $((350 * scale)) $((250 * scale))
sleep 0.1
xdotool key --window "$window" Escape
xdotool mouseup --window "$window" 1
sleep 0.5
waitForFrame "$window" "$e2eWork/boxed.ppm" 5

e2eNote "the right button goes back"
xdotool click --window "$window" 3
read -r -a view <<<"${views[2]}"
expectView back

e2eNote "the mouse's Back and Forward buttons"
xdotool click --window "$window" 8
read -r -a view <<<"${views[1]}"
expectView backAgain
xdotool click --window "$window" 9
read -r -a view <<<"${views[2]}"
expectView forward

e2eNote "notches in quick succession: the newest view wins, no stale run queues"
xdotool mousemove --window "$window" $((400 * scale)) $((300 * scale))
xdotool click --window "$window" --repeat 3 --delay 40 4
waitForTitle "$window" "KALMERON - done" 30
waitForStill "$window" "$e2eWork/quick.png" 10

# A view's run leaves nothing behind: as many threads as after the first.
threadsAtLast=$(programThreads)
((threadsAtLast == threadsAtFirst)) || e2eFail "$threadsAtFirst threads after the first view, $threadsAtLast after the last"
sendKeys "$window" ctrl+q
waitForEnd 10
[[ $e2eStatus -eq 0 ]] || e2eFail "Ctrl+Q: the run ended with status $e2eStatus, not 0"
windowGone || e2eFail "the window outlived the run"

# One line a view, in order, each with the numbers that view was typed;
# after them one to three for the quick notches, the last of them the
# picture the window showed last.
python3 - "$terminal" "$e2eWork/last" "${views[@]}" <<'PYTHON' || e2eFail "the terminal's record is not one line a view"
import struct, sys
out = open(sys.argv[1], 'rb').read()
shown = out[out.rfind(b'\x1b[?25h') + 6:].decode('latin-1').replace('\r', '').strip().split('\n')
single = lambda text: struct.unpack('<f', struct.pack('<f', float(text)))[0]
views = sys.argv[3:]
assert len(views) < len(shown) <= len(views) + 3, (shown, views)
for line, view in zip(shown, views):
    numbers = line.split(':')[0].split()[1:]
    assert [single(n) for n in numbers] == [single(n) for n in view.split()], (line, view)
for line in shown:
    assert len(line.split(':')[0].split()) == 6 and line.endswith('*Break*'), line
open(sys.argv[2], 'w').write(' '.join(shown[-1].split(':')[0].split()[1:]) + '\n')
print('\n'.join(shown))
PYTHON
read -r -a view <"$e2eWork/last"
makeFrame "$e2eWork/last.ppm" "${view[@]}"
[[ "$(frameDifference "$e2eWork/quick.png" "$e2eWork/last.ppm")" == "0" ]] ||
    e2eFail "the last picture after the quick notches is not that of the last view's numbers (${view[*]})"
e2eNote "passed"
