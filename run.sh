#!/usr/bin/env bash
# Installs what is missing, builds kalmeron (without the tests) and starts
# it in the directory it was called from, where Print Screen saves. What
# the program prints is all that reaches standard output (`./run.sh --help`
# prints the help alone). The build says on standard error what it does,
# with a progress figure on a terminal, and nothing when there is nothing
# to build; its whole output goes to a log, shown in part when it fails.
#
#   ./run.sh [FIRSTSTEP X1 X2 Y1 Y2 | --help | --version]   the window
#   ./run.sh --web [PORT]   builds the web page and serves it (port 8080 unless given)
set -euo pipefail
repo=$(cd "$(dirname "$0")" && pwd)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

say() { echo "run.sh: $*" >&2; }

# On a terminal the build's progress is one line, redrawn; elsewhere nothing.
showProgress=0
[[ -t 2 ]] && showProgress=1

# progress LOG ANNOUNCE: the build's output, read from standard input, goes
# to LOG. Once a line shows work being done (an up-to-date build prints only
# "Built target" lines), ANNOUNCE is said and the lines' [NN%] figure follows.
progress() {
    local log=$1 announce=$2 line announced=0 shown=""
    while IFS= read -r line; do
        printf '%s\n' "$line" >>"$log"
        [[ $line =~ ^\[\ *([0-9]+)%\]\ (Building|Linking|Generating|Drawing) ]] || continue
        if ((!announced)); then
            [[ -n $announce ]] && say "$announce"
            announced=1
        fi
        if ((showProgress)) && [[ ${BASH_REMATCH[1]} != "$shown" ]]; then
            shown=${BASH_REMATCH[1]}
            printf '\r\033[Krun.sh: building: %s%%' "$shown" >&2
        fi
    done
    ((announced && showProgress)) && printf '\r\033[K' >&2
    return 0
}

# build LOG ANNOUNCE COMMAND...: the command, its output through progress.
build() {
    local log=$1 announce=$2 status=0
    shift 2
    "$@" 2>&1 | progress "$log" "$announce" || status=$?
    ((status == 0)) && return 0
    tail -n 40 "$log" >&2
    say "the build failed; the whole log is $log"
    exit 1
}

# buildWebLibraries LOG: the C libraries the page links, built once for the
# web. Minutes of compilers' warnings: to the log, and the seconds so far
# on the terminal.
buildWebLibraries() {
    local log=$1 prefix="$repo/build-web-deps" lib pid status=0 start=$SECONDS
    for lib in lib/libgmp.a lib/libmpfr.a single/lib/libmpfr.a lib/libz.a lib/libpng16.a; do
        [[ -f $prefix/$lib ]] || break
    done
    [[ -f $prefix/$lib ]] && return 0
    say "building GMP, MPFR, zlib and libpng for the web, once (about 3 minutes)"
    "$repo/tools/build-web-deps.sh" "$prefix" >>"$log" 2>&1 &
    pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        ((showProgress)) && printf '\r\033[Krun.sh: building the libraries: %ds' $((SECONDS - start)) >&2
        sleep 1
    done
    wait "$pid" || status=$?
    ((showProgress)) && printf '\r\033[K' >&2
    ((status == 0)) && return 0
    tail -n 40 "$log" >&2
    say "building the web's libraries failed; the whole log is $log"
    exit 1
}

if [[ "${1:-}" == --web ]]; then
    (($# <= 2)) || { echo "usage: $0 --web [PORT]" >&2; exit 2; }
    port=${2:-8080}
    "$repo/tools/install-deps.sh" web >&2
    mkdir -p "$repo/build-web"
    log="$repo/build-web/run.sh.log"
    : >"$log"
    buildWebLibraries "$log"
    announce="rebuilding the web page after changes"
    if [[ ! -e $repo/build-web/web/index.html ]]; then
        say "building the web page in $repo/build-web, once (a minute or two; the log is $log)"
        announce=""
    fi
    (cd "$repo" && build "$log" "" cmake --preset web)
    (cd "$repo" && build "$log" "$announce" cmake --build --preset web -j"$jobs")
    say "serving the page: open the address below in a browser; Ctrl+C stops it"
    exec python3 "$repo/tools/serve-web.py" "$port" "$repo/build-web/web"
fi

"$repo/tools/install-deps.sh" >&2
build="$repo/build"
mkdir -p "$build"
log="$build/run.sh.log"
: >"$log"
announce="rebuilding kalmeron after changes"
if [[ ! -x "$build/kalmeron" ]]; then
    # Measured: 45 s of compiling that spreads over about 6 cores, and the
    # configure's few seconds.
    say "building kalmeron and kalmeron-render in $build, once" \
        "(about $((5 + 45 / (jobs < 6 ? jobs : 6))) s on $jobs cores; the log is $log)"
    announce=""
fi
build "$log" "" cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
build "$log" "$announce" cmake --build "$build" --target kalmeron -j"$jobs"
# The line the terminal keeps after the run begins with this, so that
# pasting it goes through run.sh again.
started=$0
[[ $started == */* ]] || started=./$started
KALMERON_STARTED_AS=$started exec "$build/kalmeron" "$@"
