# shellcheck shell=bash disable=SC2034,SC2154
# Shared by the benchmark scripts (sourced). Expects $build, the folder that
# holds velmora and crandelvox; sets its results in the caller's variables.

# program NAME: path of a program built under $build (CMake puts each in a
# folder of its own name unless the build collects them at the top).
program() {
    if [[ -f $build/$1 ]]; then echo "$build/$1"; else echo "$build/$1/$1"; fi
}

# solver_cmd SOLVER CNF LIMIT [MODEL_FILE]: sets the array cmd to the command
# line of SOLVER on CNF with its own processor-time limit where it has one.
# crandelvox-sK runs strategy K; satfolio-nK races K configurations (satfolio
# one per core); minisat writes its model to MODEL_FILE.
solver_cmd() {
    case $1 in
        velmora) cmd=("$(program velmora)" "$2" -cutOff "$3") ;;
        crandelvox) cmd=("$(program crandelvox)" "$2" t "$3") ;;
        crandelvox-s[0-4]) cmd=("$(program crandelvox)" "$2" s "${1#crandelvox-s}" t "$3") ;;
        # The limit is each solver's processor time, as for the others; the
        # race itself has no wall-clock limit beyond timed_run's.
        satfolio) cmd=("$(program satfolio)" "$2" --cpu-limit "$3") ;;
        satfolio-n[1-9]*) cmd=("$(program satfolio)" "$2" -n "${1#satfolio-n}" --cpu-limit "$3") ;;
        minisat) cmd=(minisat -cpu-lim="$3" "$2" ${4:+"$4"}) ;;
        cadical) cmd=(cadical -q "$2") ;;
        *) echo "unknown solver: $1" >&2; return 1 ;;
    esac
}

# timed_run LIMIT PREFIX: runs "${cmd[@]}" with standard output and error in
# PREFIX.out and PREFIX.err, and sets rc, cpu_s, wall_s and rss_kb. The
# solver's own limit should end the run; ulimit -t and the wall-clock timeout
# only catch a run that overshoots it. Both get slack: on a virtual machine the
# kernel's processor-time count for ulimit can run several per cent ahead of
# what the process itself reads (a 60 s run was killed at 56 s by its own
# clock under ulimit -t 62), and on a busy machine a run can see well under
# half a core. A caller that compares processor times only may raise the
# wall-clock factor (wall_factor, default 10): under a load of 20 on two cores
# a run sees a tenth of a core, and the timeout then kills runs that are
# still well within their processor-time limit.
timed_run() {
    rc=0
    (ulimit -t $(($1 + $1 / 4 + 5)); exec /usr/bin/time -f "%e %U %S %M" -o "$2.time" \
        timeout -s KILL $((${wall_factor:-10} * $1 + 30)) "${cmd[@]}" >"$2.out" 2>"$2.err") || rc=$?
    local user_s sys_s
    read -r wall_s user_s sys_s rss_kb < <(tail -n 1 "$2.time")
    cpu_s=$(awk -v u="$user_s" -v s="$sys_s" 'BEGIN { printf "%.2f", u + s }')
}

# require_tools SOLVER...: exits unless GNU time and every solver are there.
require_tools() {
    local s
    [[ -x /usr/bin/time ]] || { echo "GNU time missing: run scripts/install-deps.sh --bench" >&2; exit 1; }
    for s in "$@"; do
        solver_cmd "$s" - 1 || exit 1
        command -v "${cmd[0]}" >/dev/null ||
            { echo "$s not found: make build, or scripts/install-deps.sh --bench" >&2; exit 1; }
    done
}
