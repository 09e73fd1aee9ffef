# kalmeron-render --movie as a user makes one: every frame the picture of
# its manifest line, the GIF those pictures in the 16 colours, the videos
# of the right length, size and rate; and movies that cannot be made, or
# not written, refused or failed with a clear message and nothing left
# under the movie's name.
# Usage: bash movieTest.sh KALMERON FRAMEDUMP (kalmeron-render and gifFrames are beside KALMERON)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build=$(cd "$(dirname "$1")" && pwd)
render=$build/kalmeron-render
gifFrames=$build/gifFrames
[[ -x "$render" && -x "$gifFrames" ]] || e2eFail "no kalmeron-render and gifFrames beside $1"
needTool ffprobe "the movie test reads the videos with ffprobe (Debian: ffmpeg)"
cd "$e2eWork"

zoom=(--movie --frames 12 --fps 6 --to 1 -2.5 3.5 -2.75 3.5)
numbers=(1 2 4 2 4)

# run EXPECTED_STATUS ARGS...: runs the tool with stdout and stderr kept.
run() {
    local expected=$1 status=0
    shift
    "$render" "$@" >out 2>err || status=$?
    [[ $status -eq $expected ]] || e2eFail "kalmeron-render $*: status $status, not $expected; stderr: $(cat err)"
}

noTemporaryFiles() {
    local stray
    stray=$(find . -name '.kalmeron-*')
    [[ -z "$stray" ]] || e2eFail "temporary files left behind: $stray"
}

# The movie four ways, and its manifest.
run 0 "${zoom[@]}" --manifest zoom.txt -o zoom.gif "${numbers[@]}"
[[ ! -s out && ! -s err ]] || e2eFail "a movie printed: $(cat out err)"
run 0 "${zoom[@]}" -o zoom.mp4 "${numbers[@]}"
run 0 "${zoom[@]}" -o zoom.webm "${numbers[@]}"
run 0 "${zoom[@]}" -o frames/ "${numbers[@]}"
[[ $(wc -l <zoom.txt) -eq 12 ]] || e2eFail "the manifest has $(wc -l <zoom.txt) lines, not 12"
[[ "$(head -1 zoom.txt)" == "0 1 2 4 2 4" && "$(tail -1 zoom.txt)" == "11 1 -2.5 3.5 -2.75 3.5" ]] ||
    e2eFail "the manifest does not begin and end with the two views: $(cat zoom.txt)"
[[ $(ls frames | wc -l) -eq 12 ]] || e2eFail "the folder holds: $(ls frames)"

# Frames 0, a middle one and the last: the manifest's numbers drawn alone
# give the very PNG of the folder, and the GIF's frame is that picture.
"$gifFrames" zoom.gif >count || e2eFail "the GIF does not decode"
[[ "$(cat count)" == "12 frames 640x480" ]] || e2eFail "the GIF holds $(cat count)"
for frame in 0 5 11; do
    line=$(sed -n "$((frame + 1))p" zoom.txt)
    read -r index five <<<"$line"
    [[ $index -eq $frame ]] || e2eFail "manifest line $((frame + 1)) is frame $index"
    # shellcheck disable=SC2086
    run 0 -o alone$frame.png $five
    cmp -s alone$frame.png "frames/$(printf 'frame-%05d.png' "$frame")" ||
        e2eFail "frame $frame is not the picture of its numbers $five"
    "$gifFrames" zoom.gif "$frame" alone$frame.png || e2eFail "the GIF's frame $frame is not the picture of $five"
done

# The videos: their frames, size and rate.
for video in zoom.mp4:h264 zoom.webm:vp9; do
    file=${video%:*}
    probe=$(ffprobe -v error -count_frames -select_streams v:0 \
        -show_entries stream=codec_name,width,height,r_frame_rate,nb_read_frames -of csv=p=0 "$file") ||
        e2eFail "ffprobe cannot read $file"
    [[ "$probe" == "${video#*:},640,480,6/1,12" ]] || e2eFail "$file is $probe, not ${video#*:} 640x480 at 6/1, 12 frames"
done

# A scaled movie's manifest draws its frames at the scale.
run 0 --movie --frames 3 --fps 6 --to 1 -2.5 3.5 -2.75 3.5 --scale 2 --manifest scaled.txt -o scaled/ "${numbers[@]}"
line=$(sed -n 2p scaled.txt)
# shellcheck disable=SC2086
run 0 -o scaled1.png ${line#* }
cmp -s scaled1.png scaled/frame-00001.png || e2eFail "the scaled frame 1 is not the picture of '${line#* }'"

# A slice of the frames, assembled with the rest, is the same GIF.
run 0 "${zoom[@]}" --frames-range 0-4 -o sliced/ "${numbers[@]}"
run 0 "${zoom[@]}" --frames-range 5-11 -o sliced/ "${numbers[@]}"
run 0 --movie --assemble sliced --fps 6 -o assembled.gif
cmp -s assembled.gif zoom.gif || e2eFail "the GIF assembled from slices differs from the one made at once"
rm sliced/frame-00007.png
run 2 --movie --assemble sliced --fps 6 -o gap.gif
grep -q 'frame 7 (frame-00007.png) is missing' err || e2eFail "a gap in the frames said: $(cat err)"
[[ ! -e gap.gif ]] || e2eFail "a gap in the frames still wrote gap.gif"

# Refused before anything is drawn: status 2, one clear line, nothing written.
refused() {
    local says=$1
    shift
    run 2 "$@"
    grep -qF -- "$says" err || e2eFail "kalmeron-render $* said: $(cat err), not: $says"
    [[ ! -e refused.gif && ! -e refused.txt ]] || e2eFail "kalmeron-render $* still wrote"
    noTemporaryFiles
}
refused "--frames wants a whole number from 1 to 1000000, not '0'" \
    --movie --frames 0 --fps 6 --to 1 2 4 2 4 -o refused.gif "${numbers[@]}"
refused "--to puts the left edge -X1 right of the right edge X2, unlike the first view" \
    --movie --frames 5 --fps 6 --to 1 -3 2 2 4 --manifest refused.txt -o refused.gif "${numbers[@]}"
refused "--to y2: " --movie --frames 5 --fps 6 --to 1 2 4 2 abc -o refused.gif "${numbers[@]}"
# Too deep for singles: the frame and the deepest zoom there.
refused "zooms deeper than single precision reaches" \
    --movie --frames 50 --fps 10 --to 1 -1.0000001 1.0000002 -1 1.0000001 --manifest refused.txt -o refused.gif \
    "${numbers[@]}"
grep -qE '^kalmeron-render: frame [0-9]+ \(of 0 to 49\) zooms .*The deepest zoom there is [0-9.e+]+ times the first view.s: --to 1 [-0-9. e]+; nothing is written$' err ||
    e2eFail "the precision limit said: $(cat err)"

# Not written: status 3, a message naming the output and why, and nothing
# under its name (an old file there untouched).
notWritten() {
    local target=$1 says=$2
    shift 2
    grep -qF "cannot write $target: $says" err || e2eFail "writing $target said: $(cat err), not: $says"
    noTemporaryFiles
}
touch notAFolder
run 3 "${zoom[@]}" -o notAFolder/zoom.gif "${numbers[@]}"
notWritten notAFolder/zoom.gif "Not a directory"
run 3 "${zoom[@]}" --manifest notAFolder/zoom.txt -o unwritten.gif "${numbers[@]}"
notWritten notAFolder/zoom.txt "Not a directory"
[[ ! -e unwritten.gif ]] || e2eFail "a movie whose manifest cannot be written was still made"
for movie in full.gif full.mp4 full.webm; do
    echo "the old movie" >"$movie"
    status=0
    (ulimit -f 64; exec "$render" "${zoom[@]}" -o "$movie" "${numbers[@]}") 2>err || status=$?
    [[ $status -eq 3 ]] || e2eFail "$movie under ulimit -f: status $status, not 3: $(cat err)"
    notWritten "$movie" "File too large"
    [[ "$(cat "$movie")" == "the old movie" ]] || e2eFail "$movie under ulimit -f: the old file was changed"
done
run 3 "${zoom[@]}" --format webm -o /dev/full "${numbers[@]}"
notWritten /dev/full "No space left on device"
mkdir fullFolder
status=0
# Zooming out, the frames grow past the limit part way.
(ulimit -f 16; exec "$render" --movie --frames 12 --fps 6 --to "${numbers[@]}" -o fullFolder/ 1 -2.5 3.5 -2.75 3.5) \
    2>err || status=$?
[[ $status -eq 3 ]] || e2eFail "a folder under ulimit -f: status $status, not 3"
grep -qE 'cannot write fullFolder/frame-[0-9]{5}\.png: File too large' err || e2eFail "a folder under ulimit -f said: $(cat err)"
noTemporaryFiles
[[ -e fullFolder/frame-00000.png ]] || e2eFail "a folder under ulimit -f failed at its first frame, not part way"
for frame in fullFolder/*; do
    identify -verbose "$frame" >/dev/null 2>&1 || e2eFail "a folder under ulimit -f left a broken $frame"
done

# A reader that closes the pipe early ends the movie quietly, with status 3.
{
    piped=0
    "$render" "${zoom[@]}" --format gif -o - "${numbers[@]}" 2>err || piped=$?
    echo $piped >piped.status
} | head -c 100 >/dev/null
status=$(cat piped.status)
[[ $status -eq 3 && ! -s err ]] || e2eFail "a pipe closed early: status $status, stderr: $(cat err)"

# On a terminal, the frames' progress line, wiped at the end.
status=0
python3 "$e2eDir/ptyRun.py" progress.out "$render" --movie --frames 16 --fps 10 --scale 2 -t 2 \
    --to 1 -2.5 3.5 -2.75 3.5 -o progress.gif "${numbers[@]}" || status=$?
[[ $status -eq 0 ]] || e2eFail "a movie on a terminal: status $status: $(cat progress.out)"
python3 - progress.out <<'PY' || e2eFail "the progress line on a terminal was: $(cat -v progress.out)"
import re, sys
text = open(sys.argv[1], "rb").read().decode()
drawings = text.split("\r")
assert drawings[0] == "" and drawings[-1] == "", "each drawing begins with a carriage return, and the last wipes the line"
shown = [d.rstrip() for d in drawings[1:-2]]
assert shown, "nothing was shown"
for line in shown:
    assert re.fullmatch(r"frame \d+ of 16 +\d+%(  \d+:\d\d left)?", line), line
assert drawings[-2].strip() == "", "not wiped"
print(len(shown), "drawings, the last:", shown[-1], file=sys.stderr)
PY
e2eNote "passed"
