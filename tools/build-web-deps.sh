#!/usr/bin/env bash
# Builds the C libraries the web page links (GMP and MPFR for the model's
# exact path, zlib and libpng for Print Screen, giflib for movies) with emscripten, from
# Debian's own source packages, into PREFIX (default build-web-deps/); the
# one-thread page's MPFR into PREFIX/single.
# Skips everything when PREFIX already holds them. Fetching the sources
# needs root (or sudo) for apt's lists: a private copy is used, with the
# machine's deb lines turned into deb-src lines.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(realpath -m "${1:-build-web-deps}")
libraries=(lib/libgmp.a lib/libmpfr.a single/lib/libmpfr.a lib/libz.a lib/libpng16.a lib/libgif.a)
have=1
for lib in "${libraries[@]}"; do [ -f "$prefix/$lib" ] || have=0; done
[ "$have" = 1 ] && exit 0

export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
work="$prefix/src"
mkdir -p "$work/apt/parts" "$work/apt/lists/partial"
: >"$work/apt/list"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$work/apt/parts/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && sed -n 's/^deb \(.*\)/deb-src \1/p' "$f" >>"$work/apt/list"
done
apt=(apt-get -q -o Dir::Etc::SourceList="$work/apt/list" -o Dir::Etc::SourceParts="$work/apt/parts"
  -o Dir::State::Lists="$work/apt/lists")
"${as_root[@]}" "${apt[@]}" update -qq
command -v dpkg-source >/dev/null || "${as_root[@]}" apt-get install -y -qq --no-install-recommends dpkg-dev
# The program's threads need shared memory, which every object must allow.
flags="-O2 -pthread"
jobs=${JOBS:-8}
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-stable}")

fetch() {  # package → the unpacked source folder
  local dir
  # The release's own version where a mirror lacks the update's.
  (cd "$work" && { "${as_root[@]}" "${apt[@]}" source -qq "$1" >/dev/null 2>&1 ||
    "${as_root[@]}" "${apt[@]}" source -qq "$1/$release" >/dev/null 2>&1; } || true)
  dir=$(find "$work" -maxdepth 1 -type d -name "$2-*" | sort | tail -1)
  [ -n "$dir" ] || { echo "no source of $1" >&2; exit 1; }
  [ "$(id -u)" -eq 0 ] || "${as_root[@]}" chown -R "$(id -u):$(id -g)" "$work"
  echo "$dir"
}

# Each library once: what is already in PREFIX stays.
built() { [ -f "$prefix/lib/$1" ]; }

built libgmp.a || {
src=$(fetch gmp gmp)
# Debian's GMP source comes without its manual, which configure still lists.
[ -f "$src/doc/Makefile.in" ] || { mkdir -p "$src/doc"; printf 'all install clean:\n' >"$src/doc/Makefile.in"; }
(cd "$src" && emconfigure ./configure --host=none --disable-assembly --enable-static --disable-shared \
  --prefix="$prefix" CFLAGS="$flags" >/dev/null && emmake make -j"$jobs" >/dev/null && emmake make install >/dev/null)
}

# Twice: thread-safe for the threaded page, whose scan workers each keep
# their own MPFR state (asked for outright: a cross build cannot test for
# it), and plain for the one-thread page, which has no thread-local storage.
buildMpfr() {  # destination, then configure's extra arguments
  local destination=$1
  shift
  src=$(fetch mpfr4 mpfr4)
  [ -f "$src/doc/Makefile.in" ] || { mkdir -p "$src/doc"; printf 'all install clean:\n' >"$src/doc/Makefile.in"; }
  (cd "$src" && { [ ! -f Makefile ] || emmake make distclean >/dev/null; } &&
    emconfigure ./configure --host=wasm32-unknown-emscripten --enable-static --disable-shared \
      --with-gmp="$prefix" --prefix="$destination" "$@" >/dev/null &&
    emmake make -j"$jobs" >/dev/null && emmake make install >/dev/null)
}
built libmpfr.a || buildMpfr "$prefix" --enable-thread-safe CFLAGS="$flags"
[ -f "$prefix/single/lib/libmpfr.a" ] || buildMpfr "$prefix/single" --disable-thread-safe CFLAGS=-O2

built libz.a || {
src=$(fetch zlib zlib)
(cd "$src" && CFLAGS="$flags" emconfigure ./configure --static --prefix="$prefix" >/dev/null &&
  emmake make -j"$jobs" libz.a >/dev/null && emmake make install >/dev/null)
}

built libpng16.a || {
src=$(fetch libpng1.6 libpng1.6)
(cd "$src" && emconfigure ./configure --host=wasm32-unknown-emscripten --enable-static --disable-shared \
  --prefix="$prefix" CFLAGS="$flags" CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" >/dev/null &&
  emmake make -j"$jobs" libpng16.la >/dev/null &&
  cp .libs/libpng16.a "$prefix/lib/" && cp png.h pngconf.h pnglibconf.h "$prefix/include/")
}
# Its own makefile, no configure: the library alone, with the compiler's
# flags given whole (the makefile's own add -fPIC, which a static
# WebAssembly library has no use for).
built libgif.a || {
src=$(fetch giflib giflib)
(cd "$src" && emmake make -j"$jobs" libgif.a CC=emcc AR=emar CFLAGS="$flags -std=gnu99 -Wall" >/dev/null &&
  cp libgif.a "$prefix/lib/" && cp gif_lib.h "$prefix/include/")
}
echo "Web libraries in $prefix"
