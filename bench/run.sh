#!/usr/bin/env bash
# Runs the solvers over a folder of CNF files, one run at a time, instances in
# name order, every run under the same processor-time limit. Writes
# results.csv, summary.md and cactus.png into out/bench/<date-time>/
# (out/bench/latest points at the newest run).
#
# With -H HOSTFILE the runs are spread over the hosts listed there (GNU
# parallel's --sshloginfile: one "ssh login" a line, ":" for this machine,
# "N/host" for N runs at a time on that host, else -j). Every host must see
# the project, the build and DIR at the same paths (a shared file system);
# each run writes its logs there and its row comes back to this machine.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/bench/lib.sh"
dir=$here/out/bench-set/quick  # written by make bench-set (bench/make-set.sh)
limit=60
solvers="velmora crandelvox minisat cadical"
strategies=0
build=$here/build
outroot=$here/out/bench

usage() {
    cat <<EOF
usage: bench/run.sh [-d DIR] [-t SECONDS] [-s "SOLVERS"] [-c "STRATEGIES"] [-b BUILD] [-o OUT] [-H HOSTFILE] [-j JOBS]
  -d DIR         folder of *.cnf files; expected answers from DIR/manifest.tsv
                 (default $dir)
  -t SECONDS     processor-time limit per run (default $limit)
  -s "SOLVERS"   any of: velmora crandelvox minisat cadical satfolio satfolio-nK
                 (default: the first four)
  -c "STRATEGIES" crandelvox strategies to run, from 0 1 2 3 4 (default 0)
  -b BUILD       folder holding velmora and crandelvox (default build/)
  -o OUT         parent folder of the results (default out/bench/)
  -H HOSTFILE    spread the runs over these hosts (GNU parallel --sshloginfile)
  -j JOBS        runs at a time on each host without its own count (default 1)
EOF
    exit "${1:-0}"
}

hosts=
jobs=1
while getopts "d:t:s:c:b:o:H:j:h" opt; do
    case $opt in
        d) dir=$OPTARG ;;
        t) limit=$OPTARG ;;
        s) solvers=$OPTARG ;;
        c) strategies=$OPTARG ;;
        b) build=$OPTARG ;;
        o) outroot=$OPTARG ;;
        H) hosts=$(realpath "$OPTARG") ;;
        j) jobs=$OPTARG ;;
        h) usage 0 ;;
        *) usage 1 >&2 ;;
    esac
done
[[ $limit =~ ^[0-9]+$ ]] || { echo "limit must be a whole number of seconds" >&2; exit 1; }
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "-j takes a count, 1 or more" >&2; exit 1; }
[[ -z $hosts || -f $hosts ]] || { echo "no host file $hosts" >&2; exit 1; }
[[ -z $hosts ]] || command -v parallel >/dev/null || { echo "-H needs GNU parallel: scripts/install-deps.sh --bench" >&2; exit 1; }
[[ -d $dir ]] || { echo "no benchmark folder $dir: bench/make-set.sh quick writes the default one, -d names another" >&2; exit 1; }
[[ -f $dir/manifest.tsv ]] || echo "note: $dir has no manifest.tsv, so answers are checked only for consistency" >&2
build=$(realpath -m "$build")

# crandelvox runs once per requested strategy, as crandelvox-s<K>.
runs=()
for s in $solvers; do
    if [[ $s == crandelvox ]]; then
        for k in $strategies; do runs+=("crandelvox-s$k"); done
    else
        runs+=("$s")
    fi
done
require_tools "${runs[@]}"
export CHECKER=${CHECKER:-$build/tools/satcheck}

stamp=$(date +%Y%m%d-%H%M%S)
out=$outroot/$stamp
mkdir -p "$out/logs"
"$here/bench/machine.sh" >"$out/machine.txt"
ln -sfn "$stamp" "$outroot/latest"
csv=$out/results.csv
echo "solver,instance,expected,verdict,check,cpu_s,wall_s,rss_kb,exit,limit_s,host" >"$csv"

expected_of() {
    local manifest=$dir/manifest.tsv
    [[ -f $manifest ]] || { echo "?"; return; }
    awk -F'\t' -v f="$1" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "expected") col = i }
                          NR > 1 && $1 == f { print $col; found = 1 }
                          END { if (!found) print "?" }' "$manifest"
}

mapfile -t files < <(cd "$dir" && find . -maxdepth 1 -name '*.cnf' -printf '%f\n' | LC_ALL=C sort)
[[ ${#files[@]} -gt 0 ]] || { echo "no .cnf files in $dir" >&2; exit 1; }
echo "${#files[@]} instances x ${#runs[@]} solvers, limit ${limit} s; results in $out"

# One line a run: solver, folder, file, expected answer, limit, results, build.
runlist=$out/runs.tsv
for f in "${files[@]}"; do
    expected=$(expected_of "$f")
    for s in "${runs[@]}"; do printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$s" "$dir" "$f" "$expected" "$limit" "$out" "$build"; done
done >"$runlist"

# One line a run: its processor time, peak resident memory and host named.
show() {
    while IFS=, read -r s f _ verdict check cpu_s _ rss_kb _ _ host; do
        printf '%-14s %-62s %-7s %-9s cpu %8s s  peak RSS %8s KB  host %s\n' \
            "$s" "$f" "$verdict" "$check" "$cpu_s" "$rss_kb" "$host"
    done
}
printf '%-14s %-62s %-7s %-9s %s\n' solver instance verdict check "processor time, peak resident memory, host of the run"

if [[ -n $hosts ]]; then
    # --keep-order: the rows come in the order of the run list, whichever host ends first.
    parallel --sshloginfile "$hosts" -j "$jobs" --keep-order --colsep '\t' \
        "$here/bench/run-one.sh" {1} {2} {3} {4} {5} {6} {7} :::: "$runlist" | tee -a "$csv" | show
else
    while IFS=$'\t' read -r s d f expected l o b; do
        "$here/bench/run-one.sh" "$s" "$d" "$f" "$expected" "$l" "$o" "$b" </dev/null | tee -a "$csv" | show
    done <"$runlist"
fi

python3 "$here/bench/summary.py" "$out"
