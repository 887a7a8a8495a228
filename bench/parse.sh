#!/usr/bin/env bash
# Parse benchmark: generates a large random 3-SAT file (clause/variable ratio 3)
# ending in the unit clauses v and -v on its highest variable, so every solver
# answers UNSATISFIABLE right after reading and setting up. Compares each
# program's whole run with the parse time minisat reports on the same file.
# Writes parse.csv and parse.md into out/bench/parse-<date-time>/.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/bench/lib.sh"
vars=1500000   # about 113 MB of clauses
seed=1
limit=300
solvers="minisat velmora crandelvox cadical"
build=$here/build
outroot=$here/out/bench

usage() {
    cat <<EOF
usage: bench/parse.sh [-n VARS] [-r SEED] [-t SECONDS] [-s "SOLVERS"] [-b BUILD] [-o OUT]
  -n VARS       variables of the generated file, 3*VARS clauses (default $vars)
  -r SEED       generator seed (default $seed)
  -t SECONDS    processor-time limit per run (default $limit)
  -s "SOLVERS"  from: minisat velmora crandelvox cadical (default all; minisat is always run)
  -b BUILD      folder holding velmora and crandelvox (default build/)
  -o OUT        parent folder of the results (default out/bench/)
EOF
    exit "${1:-0}"
}

while getopts "n:r:t:s:b:o:h" opt; do
    case $opt in
        n) vars=$OPTARG ;;
        r) seed=$OPTARG ;;
        t) limit=$OPTARG ;;
        s) solvers=$OPTARG ;;
        b) build=$OPTARG ;;
        o) outroot=$OPTARG ;;
        h) usage 0 ;;
        *) usage 1 >&2 ;;
    esac
done
build=$(realpath -m "$build")
[[ " $solvers " == *" minisat "* ]] || solvers="minisat $solvers"
# shellcheck disable=SC2086 # a list of words
require_tools $solvers

out=$outroot/parse-$(date +%Y%m%d-%H%M%S)
mkdir -p "$out"
machine=$("$here/bench/machine.sh")
gen=$outroot/gen-random3sat
if [[ ! -x $gen || $here/bench/gen-random3sat.cpp -nt $gen ]]; then
    g++ -std=c++20 -O2 -Wall -Wextra -o "$gen" "$here/bench/gen-random3sat.cpp"
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cnf=$tmp/random3sat-$vars.cnf
"$gen" "$vars" "$seed" "$cnf"
bytes=$(stat -c %s "$cnf")
mb=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }')
echo "generated $cnf: $mb MB, $vars variables, $((3 * vars + 2)) clauses"

csv=$out/parse.csv
echo "solver,exit,cpu_s,wall_s,rss_kb,parse_s" >"$csv"
for s in $solvers; do
    solver_cmd "$s" "$cnf" "$limit"
    timed_run "$limit" "$out/$s"
    parse_s=
    [[ $s == minisat ]] && parse_s=$(awk '/Parse time:/ { sub(/.*Parse time: */, ""); print $1 }' "$out/$s.out")
    echo "$s,$rc,$cpu_s,$wall_s,$rss_kb,$parse_s" >>"$csv"
    echo "$s: exit $rc, $cpu_s s processor, $wall_s s wall, $rss_kb KB peak${parse_s:+, parse $parse_s s}"
done

# Every program must answer UNSATISFIABLE (exit 20); MB/s is the file size
# over the processor time of the whole run, minisat's also over its parse time.
{
    echo "# Parse benchmark $(basename "$out")"
    echo
    echo "$machine"
    echo
    echo "File: random 3-SAT, $vars variables, $((3 * vars + 2)) clauses (the last two complementary units), $mb MB, seed $seed."
    echo
    echo "| program | answer | processor s | wall s | MB/s | peak RSS MB | RSS / minisat |"
    echo "|---|---|---|---|---|---|---|"
    awk -F, -v mb="$mb" '
        function answer(rc) { return rc == 20 ? "UNSAT" : rc == 10 ? "SAT (wrong)" : "exit " rc }
        function rate(t) { return t > 0 ? sprintf("%.1f", mb / t) : "–" }
        NR == 1 { next }
        $1 == "minisat" { ref = $5; parse = $6 }
        { rows[NR] = $0 }
        END {
            printf "| minisat, reported parse time | | %s | | %s | | |\n", parse, rate(parse)
            for (i = 2; i <= NR; i++) {
                split(rows[i], f, ",")
                printf "| %s, whole run | %s | %s | %s | %s | %.1f | %.2f |\n",
                       f[1], answer(f[2]), f[3], f[4], rate(f[3]), f[5] / 1024, f[5] / ref
            }
        }' "$csv"
} >"$out/parse.md"
cat "$out/parse.md"
