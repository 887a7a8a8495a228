#!/usr/bin/env bash
# Runs the solvers over a folder of CNF files, one run at a time, instances in
# name order, every run under the same processor-time limit. Writes
# results.csv, summary.md and cactus.png into out/bench/<date-time>/
# (out/bench/latest points at the newest run).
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
usage: bench/run.sh [-d DIR] [-t SECONDS] [-s "SOLVERS"] [-c "STRATEGIES"] [-b BUILD] [-o OUT]
  -d DIR         folder of *.cnf files; expected answers from DIR/manifest.tsv
                 (default $dir)
  -t SECONDS     processor-time limit per run (default $limit)
  -s "SOLVERS"   any of: velmora crandelvox minisat cadical (default all four)
  -c "STRATEGIES" crandelvox strategies to run, from 0 1 2 3 4 (default 0)
  -b BUILD       folder holding velmora and crandelvox (default build/)
  -o OUT         parent folder of the results (default out/bench/)
EOF
    exit "${1:-0}"
}

while getopts "d:t:s:c:b:o:h" opt; do
    case $opt in
        d) dir=$OPTARG ;;
        t) limit=$OPTARG ;;
        s) solvers=$OPTARG ;;
        c) strategies=$OPTARG ;;
        b) build=$OPTARG ;;
        o) outroot=$OPTARG ;;
        h) usage 0 ;;
        *) usage 1 >&2 ;;
    esac
done
[[ $limit =~ ^[0-9]+$ ]] || { echo "limit must be a whole number of seconds" >&2; exit 1; }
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
echo "solver,instance,expected,verdict,check,cpu_s,wall_s,rss_kb,exit,limit_s" >"$csv"

expected_of() {
    local manifest=$dir/manifest.tsv
    [[ -f $manifest ]] || { echo "?"; return; }
    awk -F'\t' -v f="$1" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "expected") col = i }
                          NR > 1 && $1 == f { print $col; found = 1 }
                          END { if (!found) print "?" }' "$manifest"
}

verdict_of_exit() {
    case $1 in
        10) echo SAT ;;
        20) echo UNSAT ;;
        0) echo UNKNOWN ;;
        124|137|152) echo TIMEOUT ;;  # timeout, SIGKILL, SIGXCPU
        *) echo ERROR ;;
    esac
}

mapfile -t files < <(cd "$dir" && find . -maxdepth 1 -name '*.cnf' -printf '%f\n' | LC_ALL=C sort)
[[ ${#files[@]} -gt 0 ]] || { echo "no .cnf files in $dir" >&2; exit 1; }
echo "${#files[@]} instances x ${#runs[@]} solvers, limit ${limit} s; results in $out"

for f in "${files[@]}"; do
    expected=$(expected_of "$f")
    for s in "${runs[@]}"; do
        log=$out/logs/$s/${f%.cnf}
        mkdir -p "$out/logs/$s"
        solver_cmd "$s" "$dir/$f" "$limit" "$log.model"
        timed_run "$limit" "$log"
        verdict=$(verdict_of_exit "$rc")
        check=-
        if [[ $verdict == SAT || $verdict == UNSAT ]]; then
            check=$("$here/bench/check-answer.sh" "$s" "$dir/$f" "$log" "$rc" "$expected")
        fi
        echo "$s,$f,$expected,$verdict,$check,$cpu_s,$wall_s,$rss_kb,$rc,$limit" >>"$csv"
        printf '%-14s %-62s %-7s %-9s %8s s %8s KB\n' "$s" "$f" "$verdict" "$check" "$cpu_s" "$rss_kb"
    done
done

python3 "$here/bench/summary.py" "$out"
