#!/usr/bin/env bash
# satprep against minisat's own simplifier (minisat -dimacs=OUT IN, used only
# as a reference measurement) and each solver on satprep's output against the
# original. Per file: variables and literals left and processor seconds of
# both simplifiers; each solver's processor seconds on the original and on
# the simplified file (satprep's own time added). Writes satprep.csv and
# satprep.md into out/bench/satprep-<date-time>/.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/bench/lib.sh"
limit=60
dir=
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
EOF2
    exit "${1:-0}"
}

while getopts "d:t:s:b:o:h" opt; do
    case $opt in
        d) dir=$OPTARG ;;
        t) limit=$OPTARG ;;
        s) solvers=$OPTARG ;;
        b) build=$OPTARG ;;
        o) outroot=$OPTARG ;;
        h) usage 0 ;;
        *) usage 1 >&2 ;;
    esac
done
build=$(realpath -m "$build")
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
addmiter 64
addmiter 128
addmiter-bug 64
multmiter 7
multmiter 8
factor-prime 28
factor-prime 30
factor-semi 30
factor-semi 32
color 300
color 600
php 8
php 9
parity-odd 60
parity-even 80
LIST
fi

# size FILE: variables and literals of a DIMACS file (0 0 when there is none).
size() {
    [[ -s $1 ]] || { echo "0 0"; return; }
    awk '/^p/ { v = $3; next } /^c/ { next } { for (i = 1; i <= NF; ++i) if ($i != 0) ++l }
         END { printf "%d %d\n", v, l }' "$1"
}

csv=$out/satprep.csv
echo "file,vars,lits,satprep_vars,satprep_lits,satprep_s,satprep_rc,minisat_vars,minisat_lits,minisat_s,solver,orig_s,orig_rc,simp_s,simp_rc" >"$csv"
for f in "$dir"/*.cnf; do
    name=$(basename "$f")
    read -r vars lits < <(size "$f")
    cmd=("$satprep" "$f" -o "$tmp/sp.cnf" -q --time-limit "$limit")
    timed_run "$limit" "$tmp/sp"
    sp_s=$cpu_s sp_rc=$rc
    read -r sp_vars sp_lits < <(size "$tmp/sp.cnf")
    rm -f "$tmp/ms.cnf"
    cmd=(minisat -verb=0 -dimacs="$tmp/ms.cnf" "$f")
    timed_run "$limit" "$tmp/ms"
    ms_s=$cpu_s
    read -r ms_vars ms_lits < <(size "$tmp/ms.cnf")
    row="$name,$vars,$lits,$sp_vars,$sp_lits,$sp_s,$sp_rc,$ms_vars,$ms_lits,$ms_s"
    [[ -z $solvers ]] && { echo "$row,,,,," >>"$csv"; continue; }
    for s in $solvers; do
        solver_cmd "$s" "$f" "$limit"
        timed_run "$limit" "$tmp/orig"
        o_s=$cpu_s o_rc=$rc
        if [[ $sp_rc == 10 || $sp_rc == 20 ]]; then
            p_s=0 p_rc=$sp_rc # decided by satprep alone
        else
            solver_cmd "$s" "$tmp/sp.cnf" "$limit"
            timed_run "$limit" "$tmp/simp"
            p_s=$cpu_s p_rc=$rc
        fi
        echo "$row,$s,$o_s,$o_rc,$p_s,$p_rc" >>"$csv"
        echo "$name $s: original $o_s s (exit $o_rc), simplified $p_s s + satprep $sp_s s (exit $p_rc)"
    done
done

python3 - "$csv" "$limit" >"$out/satprep.md" <<'PY'
import csv, math, sys
rows = list(csv.DictReader(open(sys.argv[1])))
limit = float(sys.argv[2])
seen, red = set(), []
for r in rows:
    if r["file"] not in seen:
        seen.add(r["file"])
        red.append(r)
print("| file | vars | lits | satprep vars | satprep lits | satprep s | minisat vars | minisat lits | minisat s |")
print("|---|---|---|---|---|---|---|---|---|")
tot = [0] * 7
for r in red:
    print(f"| {r['file']} | {r['vars']} | {r['lits']} | {r['satprep_vars']} | {r['satprep_lits']} | {r['satprep_s']} "
          f"| {r['minisat_vars']} | {r['minisat_lits']} | {r['minisat_s']} |")
    for i, k in enumerate(["vars", "lits", "satprep_vars", "satprep_lits", "satprep_s", "minisat_vars", "minisat_lits"]):
        tot[i] += float(r[k])
    tot[6] += 0
ms_total = sum(float(r["minisat_s"]) for r in red)
print(f"| **total** | {tot[0]:.0f} | {tot[1]:.0f} | {tot[2]:.0f} | {tot[3]:.0f} | {tot[4]:.2f} | {tot[5]:.0f} | {tot[6] if False else sum(float(r['minisat_lits']) for r in red):.0f} | {ms_total:.2f} |")
solvers = sorted({r["solver"] for r in rows if r["solver"]})
if solvers:
    print()
    print("| solver | files | solved original | solved simplified | geometric mean speed-up (original / (simplified + satprep)) |")
    print("|---|---|---|---|---|")
    for s in solvers:
        sel = [r for r in rows if r["solver"] == s]
        def t(sec, rc):  # no answer counts as the limit
            return limit if rc not in ("10", "20") else max(float(sec), 0.01)
        ratios = [t(r["orig_s"], r["orig_rc"]) / (t(r["simp_s"], r["simp_rc"]) + float(r["satprep_s"]) + 0.0)
                  for r in sel]
        gm = math.exp(sum(math.log(x) for x in ratios) / len(ratios))
        so = sum(r["orig_rc"] in ("10", "20") for r in sel)
        ss = sum(r["simp_rc"] in ("10", "20") for r in sel)
        print(f"| {s} | {len(sel)} | {so} | {ss} | {gm:.2f}x |")
PY
cat "$out/satprep.md"
echo "results in $out"
