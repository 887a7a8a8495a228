#!/usr/bin/env bash
# Profiles one solver run and prints the routines with the largest own cost.
# usage: bench/profile.sh SOLVER CNF [SECONDS] [BUILD]
#   SOLVER: velmora, crandelvox, crandelvox-sK, minisat or cadical
# Uses perf when it can sample, callgrind otherwise (much slower: give it a
# small instance). The raw profile stays in out/bench/profile-<solver>-<name>.*
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/bench/lib.sh"
[[ $# -ge 2 ]] || { sed -n 2,6p "$0" >&2; exit 1; }
solver=$1 cnf=$2 limit=${3:-60}
build=$(realpath -m "${4:-$here/build}")
solver_cmd "$solver" "$cnf" "$limit" /dev/null
mkdir -p "$here/out/bench"
base=$here/out/bench/profile-$solver-$(basename "$cnf" .cnf)

if command -v perf >/dev/null && perf record -q -o /dev/null true 2>/dev/null; then
    timeout $((10 * limit + 30)) perf record -q -g -o "$base.perf" "${cmd[@]}" >"$base.out" 2>/dev/null || true
    perf report -i "$base.perf" --no-children --stdio 2>/dev/null |
        grep -E '^ +[0-9.]+%' | head -n 15
else
    timeout $((30 * limit + 10)) valgrind --tool=callgrind --callgrind-out-file="$base.callgrind" \
        "${cmd[@]}" >"$base.out" 2>/dev/null || true
    callgrind_annotate "$base.callgrind" 2>/dev/null | sed -n '/Ir/,$p' | head -n 20
fi
