#!/usr/bin/env bash
# A kalmeron-render movie spread over a Slurm cluster: a job array whose
# tasks each draw a slice of the frames (--frames-range) as numbered PNGs
# into a folder that every node sees, then a job that assembles them into
# the movie (--assemble) once every slice has succeeded. Each frame is the
# picture of its own numbers, so the movie is the one a single machine
# makes, frame for frame.
#
#   tools/slurm-movie.sh [OPTION...] -- MOVIE-ARGUMENT...
#
# The movie's arguments are kalmeron-render's after --movie, -o OUTPUT
# among them (OUTPUT/ for the numbered PNGs alone, without an assembly).
#   --tasks N       slices, one array task each (default 10, at most the frames)
#   --folder DIR    where the slices' PNGs go (default OUTPUT.frames), on a
#                   file system shared by the nodes
#   --render PATH   kalmeron-render as the nodes run it (default: the one on PATH)
#   --sbatch "OPT..."  more options for both sbatch calls, e.g.
#                   "--partition=render --cpus-per-task=16 --time=1:00:00"
#   --keep-frames   keep the folder of PNGs after the assembly
#   --wait          return once the movie is made, with the assembly's status
# Each task draws on the CPUs Slurm gives it (--cpus-per-task, through
# SLURM_CPUS_PER_TASK), every core of the node otherwise.
set -euo pipefail

fail() {
    echo "slurm-movie: $*" >&2
    exit 2
}

tasks=10
folder=""
render=""
sbatchOptions=()
keep=0
wait=0
while [[ $# -gt 0 ]]; do
    case $1 in
    --tasks) tasks=${2:?--tasks needs a number}; shift 2 ;;
    --folder) folder=${2:?--folder needs a folder}; shift 2 ;;
    --render) render=${2:?--render needs a path}; shift 2 ;;
    --sbatch) read -r -a sbatchOptions <<<"${2:?--sbatch needs options}"; shift 2 ;;
    --keep-frames) keep=1; shift ;;
    --wait) wait=1; shift ;;
    --) shift; break ;;
    -h | --help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) fail "unknown option '$1' (the movie's arguments come after --)" ;;
    esac
done
[[ $tasks =~ ^[1-9][0-9]*$ ]] || fail "--tasks wants a whole number from 1, not '$tasks'"
[[ $# -gt 0 ]] || fail "no movie: give kalmeron-render's movie arguments after --"
for tool in sbatch; do
    command -v "$tool" >/dev/null || fail "'$tool' is not installed (Slurm's client commands)"
done
render=${render:-$(command -v kalmeron-render || true)}
[[ -n $render && -x $render ]] || fail "no kalmeron-render to run (give --render PATH)"
render=$(realpath "$render")

# The output, the frames, the rate and the format, from the movie's arguments;
# the rest goes to every slice as it is.
output="" frames="" fps="" format="" manifest=()
slice=()
while [[ $# -gt 0 ]]; do
    case $1 in
    -o | --output) output=${2:?}; shift 2; continue ;;
    -o?*) output=${1#-o}; shift; continue ;;
    --output=*) output=${1#--output=}; shift; continue ;;
    --manifest) manifest=(--manifest "$(realpath -m "${2:?}")"); shift 2; continue ;;
    --manifest=*) manifest=(--manifest "$(realpath -m "${1#--manifest=}")"); shift; continue ;;
    --frames-range | --frames-range=* | --assemble | --assemble=*) fail "$1 is this script's to give" ;;
    --frames) frames=${2:?} ;;
    --frames=*) frames=${1#--frames=} ;;
    --fps) fps=${2:?} ;;
    --fps=*) fps=${1#--fps=} ;;
    --format) format=${2:?} ;;
    --format=*) format=${1#--format=} ;;
    --) slice+=("$@"); break ;;
    esac
    slice+=("$1")
    shift
done
[[ -n $output ]] || fail "the movie needs -o OUTPUT"
[[ $frames =~ ^[1-9][0-9]*$ ]] || fail "the movie needs --frames N"
[[ $format == png || $output == */ ]] && assembled=0 || assembled=1
if [[ $assembled -eq 1 ]]; then
    [[ -n $fps ]] || fail "the movie needs --fps F"
    folder=$(realpath -m "${folder:-$output.frames}")
else
    folder=$(realpath -m "$output")
fi
output=$(realpath -m "$output")
((tasks > frames)) && tasks=$frames
mkdir -p "$folder"

# The jobs' scripts, with every argument quoted as given.
quoted() { [[ $# -eq 0 ]] || printf ' %q' "$@"; }
{
    echo '#!/usr/bin/env bash'
    echo 'set -euo pipefail'
    echo "frames=$frames tasks=$tasks"
    echo 'task=${SLURM_ARRAY_TASK_ID:?not run as a task of a job array}'
    echo 'first=$((task * frames / tasks)) last=$(((task + 1) * frames / tasks - 1))'
    echo 'threads=(); [[ -n ${SLURM_CPUS_PER_TASK:-} ]] && threads=(-t "$SLURM_CPUS_PER_TASK")'
    echo 'manifest=(); [[ $task -eq 0 ]] && manifest=('"$(quoted "${manifest[@]}")"')'
    echo "exec$(quoted "$render" --movie) \"\${threads[@]}\" \"\${manifest[@]}\" -q --frames-range \"\$first-\$last\"" \
        "-o$(quoted "$folder/")$(quoted "${slice[@]}")"
} >"$folder/slice.sh"
[[ $assembled -eq 1 ]] && {
    echo '#!/usr/bin/env bash'
    echo 'set -euo pipefail'
    formatOption=()
    [[ -n $format ]] && formatOption=(--format "$format")
    echo "$(quoted "$render" --movie -q --assemble "$folder" --frames "$frames" --fps "$fps" "${formatOption[@]}" \
        -o "$output")"
    [[ $keep -eq 1 ]] || echo "rm -r$(quoted "$folder")"
} >"$folder/assemble.sh"
chmod +x "$folder"/*.sh

array=$(sbatch --parsable --array="0-$((tasks - 1))" --job-name=kalmeron-slices --chdir="$PWD" \
    --output="$folder/slice-%a.log" "${sbatchOptions[@]}" "$folder/slice.sh")
array=${array%%;*}
echo "slurm-movie: job $array draws $frames frames in $tasks slices into $folder" >&2
if [[ $assembled -eq 0 ]]; then
    if [[ $wait -eq 1 ]]; then
        # A job that starts once the slices have ended, to wait on.
        sbatch --parsable --wait --dependency="afterok:$array" --kill-on-invalid-dep=yes --job-name=kalmeron-wait \
            --chdir="$PWD" --output=/dev/null "${sbatchOptions[@]}" --wrap=true >/dev/null ||
            fail "a slice failed: see $folder/slice-*.log"
        scontrol show job "$array" -o 2>/dev/null | grep -v 'JobState=COMPLETED' | grep -q . &&
            fail "a slice failed: see $folder/slice-*.log"
    fi
    exit 0
fi
waitOption=()
[[ $wait -eq 1 ]] && waitOption=(--wait)
status=0
assembly=$(sbatch --parsable "${waitOption[@]}" --dependency="afterok:$array" --kill-on-invalid-dep=yes \
    --job-name=kalmeron-assemble --chdir="$PWD" --output="$folder.assemble.log" "${sbatchOptions[@]}" \
    "$folder/assemble.sh") || status=$?
assembly=${assembly%%;*}
echo "slurm-movie: job $assembly assembles them into $output once they are all drawn" >&2
# A job whose dependency failed is cancelled, which sbatch --wait does not count as a failure.
if [[ $wait -eq 1 && $status -eq 0 ]] &&
    ! scontrol show job "$assembly" -o 2>/dev/null | grep -q 'JobState=COMPLETED'; then
    status=1
fi
if [[ $status -ne 0 ]]; then
    cat "$folder.assemble.log" >&2 2>/dev/null || true
    fail "the movie was not made (status $status): see $folder/slice-*.log and $folder.assemble.log"
fi
[[ $wait -eq 1 ]] && rm -f "$folder.assemble.log"
exit 0
