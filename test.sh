#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the unit and
# whole-program tests and the end-to-end tests under Xvfb; then the unit
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# fuzzers for a bounded time; then the threaded tests under ThreadSanitizer;
# last, an aarch64 cross build under qemu, whose pictures must be x86-64's.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh test
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

CC=clang CXX=clang++ cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKALMERON_SANITIZE=ON -DKALMERON_FUZZ=ON -DKALMERON_E2E=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j"$jobs")

# The tests where threads meet (the parallel scan, the watcher, pause and
# break) once more under ThreadSanitizer.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALMERON_TSAN=ON -DKALMERON_E2E=OFF >/dev/null
cmake --build build-tsan --target unitTests -j"$jobs"
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j"$jobs" \
  -R 'ParallelScan|Pause|Break|LinePoll|KeyboardWatcher|FrameBuffer')

# The aarch64 build under qemu: its unit tests, then whole pictures that must
# match the x86-64 build's pixel for pixel. No window there (SDL2 is not
# cross-installed), and the x87 reference is x86-64's alone.
tools/install-deps.sh aarch64
cmake -S . -B build-aarch64 --toolchain cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKALMERON_WINDOW=OFF -DKALMERON_E2E=OFF >/dev/null
cmake --build build-aarch64 -j"$jobs"
(cd build-aarch64 && ctest --output-on-failure -j"$jobs")
tests/aarch64/samePictures.sh build/kalmeron-render build-aarch64/kalmeron-render
