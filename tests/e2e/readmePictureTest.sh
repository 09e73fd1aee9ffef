# The README's picture of 1, 2, 4, 2, 4 is the program's: pixel for pixel
# what kalmeron-render draws for those numbers now.
# Usage: bash readmePictureTest.sh KALMERON FRAMEDUMP (kalmeron-render is beside KALMERON)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

render=$(cd "$(dirname "$1")" && pwd)/kalmeron-render
[[ -x "$render" ]] || e2eFail "no kalmeron-render beside $1"
shown="$e2eDir/../../docs/lyapunov-1-2-4-2-4.png"
[[ -f "$shown" ]] || e2eFail "the README's picture $shown is missing"
grep -q '(docs/lyapunov-1-2-4-2-4.png)' "$e2eDir/../../README.md" || e2eFail "the README does not show $shown"

"$render" -o "$e2eWork/drawn.png" 1 2 4 2 4 || e2eFail "kalmeron-render could not draw 1 2 4 2 4"
[[ "$(identify -format '%wx%h' "$shown")" == 640x480 ]] || e2eFail "the README's picture is not 640x480"
difference=$(compare -metric AE "$shown" "$e2eWork/drawn.png" null: 2>&1) || true
[[ "$difference" == 0 ]] ||
    e2eFail "the README's picture differs from kalmeron-render's in $difference pixels; draw it again with: kalmeron-render -o docs/lyapunov-1-2-4-2-4.png 1 2 4 2 4"
e2eNote "passed"
