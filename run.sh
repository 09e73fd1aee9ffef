#!/usr/bin/env bash
# Installs what is missing, builds kalmeron (without the tests) and starts
# it in the directory it was called from, where Print Screen saves. The
# build is quiet: what the program prints is all that reaches standard
# output (`./run.sh --help` prints the help alone); a failed build shows
# its log on standard error.
set -euo pipefail
repo=$(cd "$(dirname "$0")" && pwd)
build="$repo/build"
"$repo/tools/install-deps.sh" >&2
[[ -x "$build/kalmeron" ]] || echo "run.sh: building kalmeron and kalmeron-render in $build (once)" >&2
mkdir -p "$build"
log="$build/run.sh.log"
if ! { cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF &&
    cmake --build "$build" --target kalmeron -j"$(nproc)"; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "run.sh: the build failed; the whole log is $log" >&2
    exit 1
fi
exec "$build/kalmeron" "$@"
