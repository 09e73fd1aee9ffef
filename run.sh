#!/usr/bin/env bash
# Installs what is missing, builds kalmeron (without the tests) and starts
# it in the directory it was called from, where Print Screen saves.
set -euo pipefail
repo=$(cd "$(dirname "$0")" && pwd)
"$repo/tools/install-deps.sh"
cmake -S "$repo" -B "$repo/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$repo/build" --target kalmeron -j"$(nproc)"
exec "$repo/build/kalmeron" "$@"
