#!/usr/bin/env bash
# satprep against minisat's own simplifier (minisat -dimacs=OUT IN, used only
# as a reference measurement) and each solver on satprep's output against the
# original. Per file: variables and literals left and processor seconds of
# both simplifiers; each solver's processor seconds on the original, on
# satprep's output and on minisat's output (each simplifier's time is added
# in the summary). Writes satprep.csv and satprep.md into
# out/bench/satprep-<date-time>/.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/bench/lib.sh"
limit=60
dir=
prev=
solvers="velmora crandelvox"
build=$here/build
outroot=$here/out/bench

usage() {
    cat <<EOF2
usage: bench/satprep.sh [-d DIR] [-t SECONDS] [-s "SOLVERS"] [-b BUILD] [-o OUT]
  -d DIR        folder of .cnf files (default: the structured generated files, written by satgen)
  -t SECONDS    processor-time limit per solver run (default $limit); no answer counts as the limit
  -s "SOLVERS"  solvers run on both forms (default "$solvers"; "" for the reduction only)
  -b BUILD      build folder (default build/)
  -o OUT        parent folder of the results (default out/bench/)
  -p CSV        take minisat's runs and the solvers' runs on the original and on
                minisat's output from an earlier satprep.csv of the same files
                (-d its folder): only satprep's leg runs again
EOF2
    exit "${1:-0}"
}

while getopts "d:t:s:b:o:p:h" opt; do
    case $opt in
        d) dir=$OPTARG ;;
        t) limit=$OPTARG ;;
        s) solvers=$OPTARG ;;
        b) build=$OPTARG ;;
        o) outroot=$OPTARG ;;
        p) prev=$(realpath "$OPTARG") ;;
        h) usage 0 ;;
        *) usage 1 >&2 ;;
    esac
done
build=$(realpath -m "$build")
# Only processor seconds are compared: a loaded machine must not kill a run
# by wall clock while it is still within its processor-time limit.
wall_factor=100
# shellcheck disable=SC2086 # a list of words
require_tools minisat $solvers
satprep=$(program satprep)
out=$outroot/satprep-$(date +%Y%m%d-%H%M%S)
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if [[ -z $dir ]]; then
    dir=$out/files
    mkdir -p "$dir"
    # The structured families: adder and multiplier miters, factoring,
    # colouring, pigeonhole, parity.
    while read -r family size; do
        "$build/tools/satgen" --family "$family" "$size" 1 >"$dir/$family-$size.cnf"
    done <<LIST
addmiter 48
addmiter 64
addmiter 128
addmiter-bug 64
multmiter 6
multmiter 7
multmiter 8
factor-prime 28
factor-prime 30
factor-prime 32
factor-semi 28
factor-semi 30
factor-semi 32
color 300
color 600
color 1000
php 8
php 9
php 10
parity-odd 40
parity-odd 60
parity-even 80
parity-even 120
LIST
fi

# size FILE: variables and literals of a DIMACS file (0 0 when there is none).
size() {
    [[ -s $1 ]] || { echo "0 0"; return; }
    awk '/^p/ { v = $3; next } /^c/ { next } { for (i = 1; i <= NF; ++i) if ($i != 0) ++l }
         END { printf "%d %d\n", v, l }' "$1"
}

# solve SOLVER CNF SIMPLIFIER_RC PREFIX: runs SOLVER on CNF unless the
# simplifier decided the formula (exit 10 or 20: no solver time); sets
# run_s and run_rc.
solve() {
    if [[ $3 == 10 || $3 == 20 ]]; then
        run_s=0 run_rc=$3
        return
    fi
    solver_cmd "$1" "$2" "$limit"
    timed_run "$limit" "$4"
    run_s=$cpu_s run_rc=$rc
}

csv=$out/satprep.csv
echo "file,vars,lits,satprep_vars,satprep_lits,satprep_s,satprep_rc,minisat_vars,minisat_lits,minisat_s,minisat_rc,solver,orig_s,orig_rc,simp_s,simp_rc,ref_s,ref_rc" >"$csv"
for f in "$dir"/*.cnf; do
    name=$(basename "$f")
    read -r vars lits < <(size "$f")
    rm -f "$tmp/sp.cnf" "$tmp/ms.cnf"
    cmd=("$satprep" "$f" -o "$tmp/sp.cnf" -q --time-limit "$limit")
    timed_run "$limit" "$tmp/sp"
    sp_s=$cpu_s sp_rc=$rc
    read -r sp_vars sp_lits < <(size "$tmp/sp.cnf")
    # minisat exits 20 without writing when simplification refutes the
    # formula, and 0 after writing otherwise.
    if [[ -n $prev ]]; then
        IFS=, read -r _ _ _ _ _ _ _ ms_vars ms_lits ms_s ms_rc _ < <(grep -m 1 "^$name," "$prev")
    else
        cmd=(minisat -verb=0 -dimacs="$tmp/ms.cnf" "$f")
        timed_run "$limit" "$tmp/ms"
        ms_s=$cpu_s ms_rc=$rc
        [[ $ms_rc == 0 && ! -s $tmp/ms.cnf ]] && ms_rc=1
        read -r ms_vars ms_lits < <(size "$tmp/ms.cnf")
    fi
    row="$name,$vars,$lits,$sp_vars,$sp_lits,$sp_s,$sp_rc,$ms_vars,$ms_lits,$ms_s,$ms_rc"
    [[ -z $solvers ]] && { echo "$row,,,,,,," >>"$csv"; continue; }
    for s in $solvers; do
        solve "$s" "$tmp/sp.cnf" "$sp_rc" "$tmp/simp"
        p_s=$run_s p_rc=$run_rc
        if [[ -n $prev ]]; then
            IFS=, read -r _ _ _ _ _ _ _ _ _ _ _ _ o_s o_rc _ _ r_s r_rc < <(grep -m 1 "^$name,.*,$s," "$prev")
            echo "$row,$s,$o_s,$o_rc,$p_s,$p_rc,$r_s,$r_rc" >>"$csv"
            echo "$name $s: satprep $sp_s + $p_s s ($p_rc)"
            continue
        fi
        solve "$s" "$f" "" "$tmp/orig"
        o_s=$run_s o_rc=$run_rc
        if [[ $ms_rc == 0 || $ms_rc == 20 ]]; then
            solve "$s" "$tmp/ms.cnf" "$ms_rc" "$tmp/ref"
            r_s=$run_s r_rc=$run_rc
        else
            r_s=$limit r_rc=1
        fi
        echo "$row,$s,$o_s,$o_rc,$p_s,$p_rc,$r_s,$r_rc" >>"$csv"
        echo "$name $s: original $o_s s ($o_rc), satprep $sp_s + $p_s s ($p_rc), minisat -dimacs $ms_s + $r_s s ($r_rc)"
    done
done

python3 "$here/bench/satprep-summary.py" "$csv" "$limit" >"$out/satprep.md"
cat "$out/satprep.md"
echo "results in $out"
