# Installed like a Linux program: `cmake --install` into a fresh prefix puts
# the two commands, their manual pages, the desktop entry and the icon in
# place, all valid; the installed window shows that icon. And the programs
# configure without GoogleTest when the tests are switched off.
# Usage: bash installTest.sh KALMERON FRAMEDUMP (the build directory holds KALMERON)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build=$(cd "$(dirname "$1")" && pwd)
source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
for tool in cmake groff desktop-file-validate xprop python3; do
    command -v "$tool" >/dev/null 2>&1 ||
        e2eFail "'$tool' is not installed (tools/install-deps.sh test installs groff-base, desktop-file-utils, x11-utils)"
done

prefix=$e2eWork/prefix
cmake --install "$build" --prefix "$prefix" >"$e2eWork/install.log" || e2eFail "cmake --install failed: $(cat "$e2eWork/install.log")"
for file in bin/kalmeron bin/kalmeron-render share/man/man1/kalmeron.1 share/man/man1/kalmeron-render.1 \
    share/applications/kalmeron.desktop share/icons/hicolor/96x96/apps/kalmeron.png; do
    [[ -f "$prefix/$file" ]] || e2eFail "$file was not installed"
done
for program in kalmeron kalmeron-render; do
    "$prefix/bin/$program" --version | grep -qx "$program [0-9]*\.[0-9]*\.[0-9]*" ||
        e2eFail "the installed $program does not tell its version"
    warnings=$(groff -man -ww -z "$prefix/share/man/man1/$program.1" 2>&1)
    [[ -z "$warnings" ]] || e2eFail "$program.1 has warnings: $warnings"
    groff -man -Tutf8 -P-cbou "$prefix/share/man/man1/$program.1" 2>/dev/null | grep -q "^NAME" ||
        e2eFail "$program.1 does not render"
done
problems=$(desktop-file-validate "$prefix/share/applications/kalmeron.desktop" 2>&1)
[[ -z "$problems" ]] || e2eFail "kalmeron.desktop: $problems"
grep -qx 'Terminal=true' "$prefix/share/applications/kalmeron.desktop" || e2eFail "kalmeron.desktop does not ask for a terminal"
icon=$prefix/share/icons/hicolor/96x96/apps/kalmeron.png
[[ "$(identify -format '%m %wx%h' "$icon")" == "PNG 96x96" ]] || e2eFail "the icon is $(identify "$icon")"
[[ "$(identify -format '%k' "$icon")" -gt 4 ]] || e2eFail "the icon is nearly blank"

# The window's icon is the installed one, pixel for pixel.
startXvfb
openInputPipe
startProgram "$prefix/bin/kalmeron" <"$e2eWork/input" >"$e2eWork/stdout" 2>"$e2eWork/stderr"
window=$(findWindow)
xprop -id "$window" -notype 32c _NET_WM_ICON >"$e2eWork/windowIcon.txt" || e2eFail "the window has no icon"
convert "$icon" -depth 8 rgb:"$e2eWork/icon.rgb"
python3 - "$e2eWork/windowIcon.txt" "$e2eWork/icon.rgb" <<'PY' || e2eFail "the window's icon is not the installed icon"
import sys
values = [int(v) for v in open(sys.argv[1]).read().split("=", 1)[1].replace(",", " ").split()]
rgb = open(sys.argv[2], "rb").read()
width, height, pixels = values[0], values[1], values[2:]
assert (width, height) == (96, 96) and len(pixels) >= width * height, (width, height, len(pixels))
for i in range(width * height):
    want = 0xFF000000 | rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2]
    assert pixels[i] & 0xFFFFFFFF == want, (i, hex(pixels[i]), hex(want))
PY
kill -INT "$e2eProgramPid"
waitForEnd 10

# Without the tests, the build needs neither GoogleTest nor a test tool.
cmake -S "$source" -B "$e2eWork/programsOnly" -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    >"$e2eWork/configure.log" 2>&1 || e2eFail "without the tests it does not configure: $(tail -20 "$e2eWork/configure.log")"
cmake --build "$e2eWork/programsOnly" --target help | grep -q unitTests && e2eFail "without the tests there is still a unitTests target"
e2eNote "passed"
