#!/usr/bin/env bash
# The Debian package as a packager makes it: `cpack -G DEB` in a configured
# and built tree gives kalmeron_VERSION_ARCH.deb; lintian finds no error in
# it; its Depends come from the libraries the programs link; it holds the
# programs stripped and hardened, compressed manual pages, the changelog and copyright,
# the desktop entry, the icon and valid AppStream metainfo; unpacked, its
# programs run and draw the build's picture; built again with the same
# SOURCE_DATE_EPOCH it is the same bytes. Then `uninstall` takes back what
# `cmake --install` put, the folders it made included, and nothing else.
# Usage: tests/package/packageTest.sh BUILD_DIR
set -uo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in cpack lintian dpkg-deb dpkg-shlibdeps appstreamcli desktop-file-validate readelf convert; do
    command -v "$tool" >/dev/null || fail "'$tool' is not installed (tools/install-deps.sh test)"
done

version=$("$build/kalmeron-render" --version | sed -n '1s/^kalmeron-render //p')
deb=$build/kalmeron_${version}_$(dpkg --print-architecture).deb
rm -f "$build"/kalmeron_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || fail "cpack failed: $(tail -20 "$work/cpack.log")"
[[ -f $deb ]] || fail "cpack made $(cd "$build" && ls kalmeron_*.deb 2>/dev/null), not $(basename "$deb")"

# lintian: no errors; the warnings are listed, each with the reason it stays
# (tests/package/lintianWarnings.txt).
lintian --fail-on error --display-info "$deb" >"$work/lintian.txt" 2>&1 || fail "lintian: $(cat "$work/lintian.txt")"
while read -r tag; do
    grep -q "^$tag " "$(dirname "$0")/lintianWarnings.txt" || fail "lintian warns of $tag, which lintianWarnings.txt does not explain"
done < <(sed -n 's/^W: kalmeron[^:]*: \([a-z0-9-]*\).*/\1/p' "$work/lintian.txt" | sort -u)
# The programs are built hardened: lintian notes a missing protection at
# the info level only, so that is where it is looked for.
grep -E '^[EWI]: kalmeron[^:]*: hardening-' "$work/lintian.txt" && fail "the programs are not built hardened"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libmpfr6 libpng16-16 libsdl2-2.0-0 libhwy1 libstdc++6 libgif7; do
    [[ ", $depends" == *", $library (>= "* ]] || fail "Depends does not name $library with its version: $depends"
done
# Videos load FFmpeg's libraries on first use: named by hand.
recommends=$(dpkg-deb -f "$deb" Recommends)
for library in libavcodec libavformat libavutil libswscale; do
    [[ ", $recommends" =~ ,\ $library[0-9]+(,|$) ]] || fail "Recommends does not name $library: $recommends"
done

dpkg-deb -c "$deb" | awk '{print $2}' | sort -u | grep -qvx 'root/root' && fail "files not owned by root: $(dpkg-deb -c "$deb")"
unpacked=$work/unpacked
dpkg-deb -x "$deb" "$unpacked" || fail "dpkg-deb -x failed"
expected=(usr/bin/kalmeron usr/bin/kalmeron-render usr/share/man/man1/kalmeron.1.gz
    usr/share/man/man1/kalmeron-render.1.gz usr/share/doc/kalmeron/copyright usr/share/doc/kalmeron/changelog.gz
    usr/share/applications/kalmeron.desktop usr/share/icons/hicolor/96x96/apps/kalmeron.png
    usr/share/metainfo/io.github.kalmeron.kalmeron.metainfo.xml)
files=$(cd "$unpacked" && find . -type f | sed 's|^\./||' | sort)
[[ $files == "$(printf '%s\n' "${expected[@]}" | sort)" ]] || fail "the package holds: $files"
for program in kalmeron kalmeron-render; do
    readelf -S "$unpacked/usr/bin/$program" | grep -Eq '\.(symtab|debug_info)' && fail "$program is not stripped"
    # Hardened as lintian does not check: stack canaries, and besides its
    # checks, relocations read-only and bound at start-up.
    [[ $(readelf -lW "$unpacked/usr/bin/$program") == *GNU_RELRO* ]] || fail "$program has no read-only relocations"
    [[ $(readelf -d "$unpacked/usr/bin/$program") == *'Flags: NOW'* ]] || fail "$program is not bound at start-up"
    [[ $(readelf --dyn-syms -W "$unpacked/usr/bin/$program") == *' __stack_chk_fail@'* ]] ||
        fail "$program has no stack protector"
    page=$unpacked/usr/share/man/man1/$program.1.gz
    gzip -t "$page" || fail "$program.1.gz is no gzip file"
    date=$(sed -n 's/^kalmeron [^ ]* (\(.*\))$/\1/p;q' "$(dirname "$0")/../../NEWS")
    zcat "$page" | head -1 | grep -q "^\.TH [^ ]* 1 \"$date\" \"kalmeron $version\"" ||
        fail "$program.1 does not carry the release date $date and version $version: $(zcat "$page" | head -1)"
done
zcat "$unpacked/usr/share/doc/kalmeron/changelog.gz" | head -1 | grep -qx "kalmeron ($version) unstable; urgency=medium" ||
    fail "the changelog does not begin with $version's entry"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/io.github.kalmeron.kalmeron.metainfo.xml" >"$work/appstream.txt" 2>&1 ||
    fail "the metainfo: $(cat "$work/appstream.txt")"
problems=$(desktop-file-validate "$unpacked/usr/share/applications/kalmeron.desktop" 2>&1)
[[ -z $problems ]] || fail "kalmeron.desktop: $problems"

# The unpacked programs run, with the libraries Depends names.
[[ "$("$unpacked/usr/bin/kalmeron" --version | head -1)" == "kalmeron $version" ]] || fail "the unpacked kalmeron --version"
"$unpacked/usr/bin/kalmeron" --version | grep -qx 'License MIT: <https://opensource.org/licenses/MIT>.' ||
    fail "the unpacked kalmeron --version names no licence"
"$unpacked/usr/bin/kalmeron-render" -o "$work/packaged.png" 1 2 4 2 4 || fail "the unpacked kalmeron-render failed"
"$build/kalmeron-render" -o "$work/built.png" 1 2 4 2 4 || fail "the build's kalmeron-render failed"
cmp -s "$work/packaged.png" "$work/built.png" || fail "the unpacked kalmeron-render draws another picture than the build's"

# Reproducible: twice with the same SOURCE_DATE_EPOCH, the same bytes (the
# dates inside are that time).
for run in 1 2; do
    (cd "$build" && SOURCE_DATE_EPOCH=1700000000 cpack -G DEB >"$work/cpack.log" 2>&1) || fail "cpack failed: $(tail "$work/cpack.log")"
    mv "$deb" "$work/again$run.deb"
done
cmp -s "$work/again1.deb" "$work/again2.deb" || fail "two packages with the same SOURCE_DATE_EPOCH differ"
TZ=UTC dpkg-deb -c "$work/again1.deb" | grep -qv ' 2023-11-14 ' && fail "files not dated SOURCE_DATE_EPOCH: $(dpkg-deb -c "$work/again1.deb" | head -3)"

# uninstall: a prefix with a folder of its own in share/ keeps just that.
prefix=$work/prefix
mkdir -p "$prefix/share/man/man5"
before=$(cd "$work" && find prefix | sort)
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed: $(cat "$work/install.log")"
[[ -x $prefix/bin/kalmeron-render ]] || fail "cmake --install put no kalmeron-render"
(cd "$build" && cpack -G DEB >/dev/null 2>&1) || fail "cpack after the install failed"  # its staging is no installation
cmake --build "$build" --target uninstall >"$work/uninstall.log" || fail "uninstall failed: $(cat "$work/uninstall.log")"
after=$(cd "$work" && find prefix | sort)
[[ $after == "$before" ]] || fail "after uninstall the prefix holds: $(diff <(echo "$before") <(echo "$after"))"
cmake --build "$build" --target uninstall >/dev/null 2>&1 && fail "a second uninstall with nothing installed succeeded"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes; Depends: $depends"
echo "package tests passed"
