#!/usr/bin/env bash
# One benchmark run for bench/run.sh, on this host: runs SOLVER on DIR/FILE
# under LIMIT seconds, keeps its output under OUT/logs/SOLVER/, judges the
# answer, and prints the results.csv row. bench/run.sh calls it directly, or
# through GNU parallel on other hosts (which then see the same paths).
# usage: run-one.sh SOLVER DIR FILE EXPECTED LIMIT OUT BUILD
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
s=$1 dir=$2 f=$3 expected=$4 limit=$5 out=$6 build=$7
source "$here/bench/lib.sh"
export CHECKER=${CHECKER:-$build/tools/satcheck}

verdict_of_exit() {
    case $1 in
        10) echo SAT ;;
        20) echo UNSAT ;;
        0) echo UNKNOWN ;;
        124|137|152) echo TIMEOUT ;;  # timeout, SIGKILL, SIGXCPU
        *) echo ERROR ;;
    esac
}

log=$out/logs/$s/${f%.cnf}
mkdir -p "$out/logs/$s"
solver_cmd "$s" "$dir/$f" "$limit" "$log.model"
timed_run "$limit" "$log"
verdict=$(verdict_of_exit "$rc")
check=-
if [[ $verdict == SAT || $verdict == UNSAT ]]; then
    check=$("$here/bench/check-answer.sh" "$s" "$dir/$f" "$log" "$rc" "$expected")
fi
echo "$s,$f,$expected,$verdict,$check,$cpu_s,$wall_s,$rss_kb,$rc,$limit,$(hostname)"
