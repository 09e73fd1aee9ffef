# A movie spread over a Slurm cluster by tools/slurm-movie.sh is the movie
# one machine makes, frame for frame. The cluster is one node on this
# machine that the test starts (munged, slurmctld and slurmd, as the
# current user, with a slurm.conf for localhost in the test's folder) and
# stops again, whatever happens.
# Usage: bash slurmMovieTest.sh KALMERON FRAMEDUMP (kalmeron-render is beside KALMERON)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

render=$(cd "$(dirname "$1")" && pwd)/kalmeron-render
[[ -x "$render" ]] || e2eFail "no kalmeron-render beside $1"
splitter=$e2eDir/../../tools/slurm-movie.sh
for tool in munged mungekey slurmctld slurmd sbatch scontrol sinfo; do
    needTool "$tool" "the Slurm movie test starts a one-node cluster (Debian: slurm-wlm and munge)"
done
cluster=$e2eWork/cluster
mkdir -p "$cluster/state" "$cluster/spool"
cd "$e2eWork"

daemons=()
stopDaemons() {
    local pid
    for pid in "${daemons[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${daemons[@]}"; do
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    daemons=()
}
trap 'status=$?; stopDaemons; (exit $status); e2eCleanup' EXIT

mungekey --create --keyfile "$cluster/munge.key" >/dev/null || e2eFail "mungekey could not make a key"
chmod 400 "$cluster/munge.key"
munged --foreground --force --socket="$cluster/munge.sock" --key-file="$cluster/munge.key" \
    --pid-file="$cluster/munged.pid" --log-file="$cluster/munged.log" --seed-file="$cluster/munge.seed" \
    2>"$cluster/munged.err" &
daemons+=($!)

read -r controllerPort nodePort < <(python3 -c '
import socket
held = [socket.socket() for _ in range(2)]
for s in held: s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in held))')
user=$(id -un)
cat >"$cluster/slurm.conf" <<CONF
ClusterName=kalmeron
SlurmctldHost=localhost
SlurmUser=$user
SlurmdUser=$user
SlurmctldPort=$controllerPort
SlurmdPort=$nodePort
AuthType=auth/munge
AuthInfo=socket=$cluster/munge.sock
CredType=cred/munge
StateSaveLocation=$cluster/state
SlurmdSpoolDir=$cluster/spool
SlurmctldPidFile=$cluster/slurmctld.pid
SlurmdPidFile=$cluster/slurmd.pid
SlurmctldLogFile=$cluster/slurmctld.log
SlurmdLogFile=$cluster/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
MpiDefault=none
SwitchType=switch/none
ReturnToService=2
MinJobAge=600
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=movie Nodes=localhost Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$cluster/slurm.conf
for _ in $(seq 50); do
    [[ -S $cluster/munge.sock ]] && break
    sleep 0.1
done
[[ -S $cluster/munge.sock ]] || e2eFail "munged did not start: $(cat "$cluster/munged.err" "$cluster/munged.log" 2>/dev/null)"
slurmctld -D -f "$SLURM_CONF" >"$cluster/slurmctld.out" 2>&1 &
daemons+=($!)
# slurmd needs the cgroup file systems that its process sits in. A chroot
# may have none mounted: as root, slurmd then gets them in a mount
# namespace of its own, which goes with it (cgroup v2, or the v1
# hierarchies that /proc/self/cgroup names).
slurmd=(slurmd -D -N localhost -f "$SLURM_CONF")
if [[ $(stat -f -c %T /sys/fs/cgroup 2>/dev/null) == sysfs ]]; then
    [[ $(id -u) -eq 0 ]] || e2eFail "slurmd needs a cgroup file system at /sys/fs/cgroup, and none is mounted"
    needTool unshare "slurmd's own cgroup file system (Debian: util-linux)"
    slurmd=(unshare --mount --propagation unchanged sh -c '
        mount --make-rprivate /sys || exit 1
        hierarchies=$(cut -d: -f2 /proc/self/cgroup | grep -v "^$")
        if [ -z "$hierarchies" ]; then
            mount -t cgroup2 cgroup2 /sys/fs/cgroup || exit 1
        else
            mount -t tmpfs cgroup /sys/fs/cgroup || exit 1
            for h in $hierarchies; do
                case $h in
                name=*) folder=${h#name=} options=none,$h ;;
                *) folder=$h options=$h ;;
                esac
                mkdir -p "/sys/fs/cgroup/$folder" && mount -t cgroup -o "$options" cgroup "/sys/fs/cgroup/$folder" || exit 1
            done
        fi
        exec "$@"' sh "${slurmd[@]}")
fi
"${slurmd[@]}" >"$cluster/slurmd.out" 2>&1 &
daemons+=($!)
for _ in $(seq 150); do
    [[ "$(sinfo -h -o %T 2>/dev/null)" == idle ]] && break
    sleep 0.2
done
[[ "$(sinfo -h -o %T 2>/dev/null)" == idle ]] ||
    e2eFail "the one-node cluster is not up: $(sinfo 2>&1; tail -n 5 "$cluster"/slurm*.log "$cluster"/*.out)"

movie=(--frames 48 --fps 12 --to 1 -2.5 3.5 -2.75 3.5)
numbers=(1 2 4 2 4)
seconds() { date +%s.%N; }

start=$(seconds)
"$render" --movie "${movie[@]}" --manifest one.txt -o one.gif "${numbers[@]}" || e2eFail "the movie on one machine failed"
oneMachine=$(python3 -c "print(round($(seconds) - $start, 2))")
"$render" --movie "${movie[@]}" -o one/ "${numbers[@]}" || e2eFail "the frames on one machine failed"

start=$(seconds)
"$splitter" --tasks 4 --render "$render" --keep-frames --wait -- \
    "${movie[@]}" --manifest slurm.txt -o slurm.gif "${numbers[@]}" 2>split.err ||
    e2eFail "slurm-movie.sh failed: $(cat split.err)"
onSlurm=$(python3 -c "print(round($(seconds) - $start, 2))")
cmp -s one.txt slurm.txt || e2eFail "the manifests differ"
[[ $(ls slurm.gif.frames/frame-*.png | wc -l) -eq 48 ]] || e2eFail "the slices drew: $(ls slurm.gif.frames)"
for frame in one/frame-*.png; do
    cmp -s "$frame" "slurm.gif.frames/${frame#one/}" || e2eFail "${frame#one/} differs between the cluster and one machine"
done
cmp -s one.gif slurm.gif || e2eFail "the GIF assembled on the cluster differs from the one made on one machine"
e2eNote "48 frames: ${oneMachine} s on one machine, ${onSlurm} s through Slurm in 4 slices"

# A slice that fails (too deep a zoom) fails the whole, and no movie is made.
status=0
"$splitter" --tasks 2 --render "$render" --wait -- --frames 50 --fps 10 --to 1 -1.0000001 1.0000002 -1 1.0000001 \
    -o deep.gif "${numbers[@]}" 2>split.err || status=$?
[[ $status -ne 0 ]] || e2eFail "a movie whose slices failed was reported made"
grep -q 'the movie was not made' split.err || e2eFail "a failed slice said: $(cat split.err)"
grep -q 'zooms deeper than single precision reaches' deep.gif.frames/slice-0.log ||
    e2eFail "the failed slice's log: $(cat deep.gif.frames/slice-0.log)"
[[ ! -e deep.gif ]] || e2eFail "a movie whose slices failed was still written"

# The daemons the test started end with it.
pids=("${daemons[@]}")
stopDaemons
for pid in "${pids[@]}"; do
    ! kill -0 "$pid" 2>/dev/null || e2eFail "daemon $pid is still running"
done
e2eNote "passed"
