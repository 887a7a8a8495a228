#!/usr/bin/env bash
# The search trace of crandelvox: the exact statistics of a fixed set of runs
# (every counter of the report but the time, the verdict and a checksum of
# the model). A change that only makes the program faster leaves every line
# as it was; a change to any line means the search itself changed.
#
#   bench/crandelvox-trace.sh record OUT.tsv BACKTRACKS DIR [NAME...]
#       runs each DIR/NAME (default: every DIR/*.cnf) under strategies 0 to 4
#       with the backtrack limit BACKTRACKS; one line per run to OUT.tsv
#   bench/crandelvox-trace.sh check RECORD.tsv DIR
#       runs every line of RECORD.tsv again on DIR/<file> and prints the
#       lines that differ; exit status 1 when any does
#
# A backtrack limit, not a time limit, bounds each run, so a run that ends
# unsolved ends at the same point on every machine. CRANDELVOX names the
# program (default build/crandelvox/crandelvox); JOBS runs that many at once.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
bin=${CRANDELVOX:-$here/build/crandelvox/crandelvox}
jobs=${JOBS:-1}

# trace_line FILE NAME STRATEGY BACKTRACKS: one tab-separated line.
trace_line() {
    local out rc=0
    out=$("$bin" "$1" b "$4" s "$3" 2>&1) || rc=$?
    # The numbers of the statistics block in report order, without the time.
    local stats
    stats=$(printf '%s\n' "$out" |
        sed -n '/^all_clauses/,/derived_unit_clauses/p' |
        grep -oE -- '-?[0-9]+' | paste -sd, -)
    local model
    model=$(printf '%s\n' "$out" | grep -E '^solution = ' | cksum | cut -d' ' -f1)
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$2" "$3" "$4" "$rc" "$stats" "$model"
}
export -f trace_line
export bin

# run_all DIR: runs the "name strategy backtracks" lines of standard input,
# JOBS at a time, and prints their trace lines sorted.
run_all() {
    xargs -P "$jobs" -d '\n' -n 1 bash -c \
        'IFS=$'"'"'\t'"'"' read -r n s b <<<"$1"; trace_line "$0/$n" "$n" "$s" "$b"' "$1" |
        sort -t$'\t' -k1,1 -k2,2n
}

case ${1:-} in
record)
    [[ $# -ge 4 ]] || { sed -n 7,16p "$0" >&2; exit 2; }
    out=$2 limit=$3 dir=$4
    shift 4
    [[ $# -gt 0 ]] || set -- $(cd "$dir" && ls -- *.cnf)
    for n in "$@"; do
        for s in 0 1 2 3 4; do printf '%s\t%s\t%s\n' "$n" "$s" "$limit"; done
    done >"$out.todo"
    run_all "$dir" <"$out.todo" >"$out"
    rm -f "$out.todo"
    echo "recorded $(wc -l <"$out") runs in $out"
    ;;
check)
    [[ $# -eq 3 ]] || { sed -n 7,16p "$0" >&2; exit 2; }
    record=$2 dir=$3
    now=$(mktemp)
    trap 'rm -f "$now"' EXIT
    cut -f1-3 "$record" | run_all "$dir" >"$now"
    if diff <(sort -t$'\t' -k1,1 -k2,2n "$record") "$now" >/dev/null; then
        echo "trace: $(wc -l <"$now") runs as recorded"
    else
        echo "trace: the search changed (< recorded, > now):"
        diff <(sort -t$'\t' -k1,1 -k2,2n "$record") "$now" | grep -E '^[<>]' || true
        exit 1
    fi
    ;;
*)
    sed -n 7,16p "$0" >&2
    exit 2
    ;;
esac
