#!/usr/bin/env bash
# Judges one finished run for bench/run.sh and prints one word:
#   ok          the answer agrees with the expected one and the answer checker
#               accepted the output (model satisfies every clause, verdict
#               matches the exit status)
#   wrong       it contradicts the expected answer or the checker rejected it
#   unverified  no contradiction found, but the checker was missing or could
#               not read the formula
# usage: check-answer.sh SOLVER CNF LOG_PREFIX EXIT_STATUS EXPECTED
# LOG_PREFIX.out is the solver's standard output (minisat: LOG_PREFIX.model).
set -uo pipefail

solver=$1 cnf=$2 log=$3 rc=$4 expected=$5
here=$(cd "$(dirname "$0")/.." && pwd)
checker=${CHECKER:-$here/build/tools/satcheck}

case $rc in 10) verdict=SAT ;; 20) verdict=UNSAT ;; *) verdict=UNKNOWN ;; esac
if [[ ($expected == SAT || $expected == UNSAT) && $verdict != "$expected" ]]; then
    echo "WRONG: answered $verdict, expected $expected" >"$log.check"
    echo wrong
    exit 0
fi
if [[ ! -x $checker ]]; then
    echo unverified
    exit 0
fi

# The checker reads velmora's competition format and crandelvox's report;
# cadical writes the former, and minisat's result file converts to it.
output=$log.out
format=velmora
case $solver in
    crandelvox-s*) format=crandelvox ;;
    minisat)
        output=$log.checked
        awk 'NR == 1 { print ($1 == "SAT" ? "s SATISFIABLE" : $1 == "UNSAT" ? "s UNSATISFIABLE" : "s UNKNOWN") }
             NR > 1  { print "v " $0 }' "$log.model" >"$output" ;;
esac

expect=()
[[ $expected == SAT || $expected == UNSAT ]] && expect=(--expect "$expected")
status=0
"$checker" --format "$format" --exit "$rc" "${expect[@]}" "$cnf" "$output" >"$log.check" 2>&1 || status=$?
case $status in
    0) echo ok ;;
    1) echo wrong ;;
    *) echo unverified ;;
esac
