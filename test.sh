#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the unit and
# whole-program tests and the end-to-end tests under Xvfb; then the unit
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# fuzzers for a bounded time; then the threaded tests under ThreadSanitizer;
# then an aarch64 cross build under qemu, whose pictures must be x86-64's;
# then the Debian package made from the normal build; last, the web page
# and its bundle in headless Chromium.
# Every stage runs even when an earlier one failed; the failures are listed
# at the end and make the exit status non-zero.
set -uo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh test || exit 1  # nothing else can run without them
jobs=$(nproc)

failed=()
# stage NAME COMMAND...: runs one stage and notes it when it fails.
stage() {
  local name=$1
  shift
  echo "=== $name" >&2
  "$@" || failed+=("$name")
}

normal() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null &&
    cmake --build build -j"$jobs" &&
    (cd build && ctest --output-on-failure -j"$jobs")
}

sanitized() {
  CC=clang CXX=clang++ cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKALMERON_SANITIZE=ON -DKALMERON_FUZZ=ON -DKALMERON_E2E=OFF >/dev/null &&
    cmake --build build-sanitize -j"$jobs" &&
    (cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j"$jobs")
}

# The tests where threads meet (the parallel scan, the watcher and the key
# router, pause and break, the endings) once more under ThreadSanitizer.
threaded() {
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALMERON_TSAN=ON -DKALMERON_E2E=OFF >/dev/null &&
    cmake --build build-tsan --target unitTests drawingTurnTests -j"$jobs" &&
    (cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j"$jobs" \
      -R 'ParallelScan|Pause|Break|LiveRun|LinePoll|KeyboardWatcher|KeyRouter|RedirectedInput|FrameBuffer|Ending')
}

# The aarch64 build under qemu: its unit tests, then whole pictures that must
# match the x86-64 build's pixel for pixel (so after the normal stage). No
# window there (SDL2 is not cross-installed), and the x87 reference is
# x86-64's alone.
aarch64() {
  tools/install-deps.sh aarch64 &&
    cmake -S . -B build-aarch64 --toolchain cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKALMERON_WINDOW=OFF -DKALMERON_E2E=OFF >/dev/null &&
    cmake --build build-aarch64 -j"$jobs" &&
    (cd build-aarch64 && ctest --output-on-failure -j"$jobs") &&
    tests/aarch64/samePictures.sh build/kalmeron-render build-aarch64/kalmeron-render
}

# The Debian package, made by cpack in the normal build (so after it): lintian,
# its contents, its programs run unpacked, its bytes again, uninstall.
package() {
  tests/package/packageTest.sh build
}

# The web page: its lanes' tests in node, then both of its builds in headless
# Chromium, held to the native build's pictures (so after the normal stage);
# then its bundle for static hosts, unpacked and served as a host would.
web() {
  tools/install-deps.sh web &&
    cmake -S . -B build-web --toolchain /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake >/dev/null &&
    cmake --build build-web -j"$jobs" &&
    (cd build-web && ctest --output-on-failure) &&
    /usr/bin/python3 tests/web/webPageTest.py build-web/web build/kalmeron-render build/frameDump &&
    cmake --build build-web --target web-dist &&
    /usr/bin/python3 tests/web/bundleTest.py "build-web/kalmeron-web-$(sed -n '1s/^kalmeron \([^ ]*\) .*/\1/p' NEWS).tar.gz" \
      build/kalmeron-render
}

stage "normal build and tests" normal
stage "sanitizers and fuzzers" sanitized
stage "ThreadSanitizer" threaded
stage "aarch64 under qemu" aarch64
stage "Debian package" package
stage "web page in headless Chromium" web

if ((${#failed[@]})); then
  printf 'FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "all stages passed" >&2
