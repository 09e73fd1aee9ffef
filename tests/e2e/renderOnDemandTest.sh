# kalmeron-render loads libmpfr and libhwy when a picture first needs them,
# not with the program; where libmpfr is missing, a picture that never needs
# it is drawn, and one that does ends with the loader's own message and
# status, leaving no picture.
# Usage: bash renderOnDemandTest.sh KALMERON FRAMEDUMP (kalmeron-render and
# renderWithoutMpfr, a build of it that finds no libmpfr, are beside KALMERON)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build=$(cd "$(dirname "$1")" && pwd)
render=$build/kalmeron-render
withoutMpfr=$build/renderWithoutMpfr
[[ -x "$render" && -x "$withoutMpfr" ]] || e2eFail "no kalmeron-render and renderWithoutMpfr beside $1"
needTool readelf "binutils: the libraries a program is linked to"
cd "$e2eWork"

needed=$(readelf -d "$render" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[[ $needed == *libpng* ]] || e2eFail "readelf found no libraries in kalmeron-render: $needed"
for library in libmpfr libhwy; do
    [[ $needed != *"$library"* ]] || e2eFail "kalmeron-render loads $library at start-up: $(echo $needed)"
done

# Each picture with its status and what it leaves on standard error:
# nothing, or the loader's message. The edges of the last are too far apart
# in scale for the plane's steps to be worked out without the exact path.
while read -r status message numbers; do
    rm -f picture.png
    result=0
    # shellcheck disable=SC2086  # the five numbers, one word each
    "$withoutMpfr" -o picture.png -- $numbers >out 2>err || result=$?
    [[ $result -eq $status ]] || e2eFail "$numbers without libmpfr: status $result, not $status; stderr: $(cat err)"
    if [[ $message == - ]]; then
        [[ ! -s err ]] || e2eFail "$numbers without libmpfr wrote: $(cat err)"
        [[ "$(identify -format '%wx%h' picture.png 2>/dev/null)" == 640x480 ]] || e2eFail "$numbers: no whole picture"
    else
        [[ "$(cat err)" == "kalmeron-render: error while loading shared libraries: libmpfr.so.absent: "* ]] ||
            e2eFail "$numbers without libmpfr wrote: $(cat err)"
        [[ ! -e picture.png ]] || e2eFail "$numbers without libmpfr left a picture"
    fi
done <<'TABLE'
0   -       257 2 4 2 4
0   -       0 0 0 0 0
127 loader  1 -1e-12 1e12 2 4
TABLE
e2eNote "passed"
