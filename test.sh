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
# Each build is a preset of CMakePresets.json (cmake --preset NAME, and
# --build/ctest --preset), so that one can be made by hand just as here.
#
#   ./test.sh              every stage, as CI runs it
#   ./test.sh STAGE...     those stages alone, in the order above
set -uo pipefail
cd "$(dirname "$0")"

allStages=(normal sanitized threaded aarch64 package web)
usage() {
  echo "usage: $0 [STAGE...], the stages: ${allStages[*]} (all when none is named;" \
    "aarch64, package and web use the normal stage's build)" >&2
}
picked=()
for name in "$@"; do
  case " ${allStages[*]} " in
  *" $name "*) picked+=("$name") ;;
  *)
    if [[ $name == -h || $name == --help ]]; then
      usage
      exit 0
    fi
    echo "$0: no stage '$name'" >&2
    usage
    exit 2
    ;;
  esac
done
# wanted STAGE: whether STAGE runs.
wanted() {
  ((${#picked[@]} == 0)) && return 0
  case " ${picked[*]} " in *" $1 "*) return 0 ;; esac
  return 1
}

tools/install-deps.sh test || exit 1  # nothing else can run without them
jobs=$(nproc)

# Warnings in the project's own code fail every build here (by hand:
# cmake --preset NAME -DKALMERON_WERROR=ON).
strict=(-DKALMERON_WERROR=ON)

failed=()
# stage NAME COMMAND...: runs one stage and notes it when it fails.
stage() {
  local name=$1
  shift
  echo "=== $name" >&2
  "$@" || failed+=("$name")
}

normal() {
  cmake --preset normal "${strict[@]}" >/dev/null &&
    cmake --build --preset normal -j"$jobs" &&
    ctest --preset normal -j"$jobs"
}

sanitized() {
  cmake --preset sanitize "${strict[@]}" >/dev/null &&
    cmake --build --preset sanitize -j"$jobs" &&
    ctest --preset sanitize -j"$jobs"
}

# The tests where threads meet (the parallel scan, the watcher and the key
# router, pause and break, the endings) once more under ThreadSanitizer.
threaded() {
  cmake --preset tsan "${strict[@]}" >/dev/null &&
    cmake --build --preset tsan -j"$jobs" &&
    ctest --preset tsan -j"$jobs"
}

# The aarch64 build under qemu: its unit tests, then whole pictures that must
# match the x86-64 build's pixel for pixel (so after the normal stage). No
# window there (SDL2 is not cross-installed), and the x87 reference is
# x86-64's alone.
aarch64() {
  tools/install-deps.sh aarch64 &&
    cmake --preset aarch64 "${strict[@]}" >/dev/null &&
    cmake --build --preset aarch64 -j"$jobs" &&
    ctest --preset aarch64 -j"$jobs" &&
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
    cmake --preset web "${strict[@]}" >/dev/null &&
    cmake --build --preset web -j"$jobs" &&
    ctest --preset web &&
    /usr/bin/python3 tests/web/webPageTest.py build-web/web build/kalmeron-render build/frameDump &&
    /usr/bin/python3 tests/web/explorerTest.py build-web/web build/kalmeron-render &&
    /usr/bin/python3 tests/web/runWebTest.py build/kalmeron-render &&
    cmake --build --preset web-dist &&
    /usr/bin/python3 tests/web/bundleTest.py "build-web/kalmeron-web-$(sed -n '1s/^kalmeron \([^ ]*\) .*/\1/p' NEWS).tar.gz" \
      build/kalmeron-render
}

wanted normal && stage "normal build and tests" normal
wanted sanitized && stage "sanitizers and fuzzers" sanitized
wanted threaded && stage "ThreadSanitizer" threaded
wanted aarch64 && stage "aarch64 under qemu" aarch64
wanted package && stage "Debian package" package
wanted web && stage "web page in headless Chromium" web

if ((${#failed[@]})); then
  printf 'FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "all stages passed" >&2
