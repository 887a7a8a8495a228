#!/usr/bin/env bash
# Search trace of velmora on the medium benchmark files: for each run of the
# list below, the verdict and the exact statistics lines (nodes, conflict-check
# and restart counters). A change that only makes velmora faster leaves every
# line as recorded; a difference means the search changed.
#   bench/trace.sh check    compare with bench/velmora-trace-medium.tsv (default)
#   bench/trace.sh record   write that file anew
# BENCH_DIR names the folder that holds the files listed below (required),
# VELMORA the program (default build/velmora/velmora).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-check}
bench=${BENCH_DIR:-}
[[ -n $bench && -d $bench ]] || {
    echo "BENCH_DIR=FOLDER bench/trace.sh [check|record]: FOLDER holds the files listed in this script" >&2
    exit 2
}
velmora=${VELMORA:-$here/build/velmora/velmora}
recorded=$here/bench/velmora-trace-medium.tsv
options=$here/tests/fixtures/velmora/trace/options.tsv

# file, then the option sets (names of the options file) to run it with.
runs=(
    "rand3-n200-s9021.cnf default chk sort"
    "rand3-n210-s9008.cnf default prepush restart0"
    "rand3-n220-s9023.cnf default nouip"
    "rand3-n260-s9020.cnf default restart5"
    "factor-31-semiprime-691135147.cnf default"
    "factor-28-prime-115820197.cnf default"
)

option_args() {
    awk -F'\t' -v n="$1" '$1 == n { print $2; found = 1 } END { exit !found }' "$options"
}

# "s ..." and both statistics lines without the time, tab-separated.
trace_of() {
    awk '/^s / { v = $0 }
         /^c Time=/ { sub(/^c Time=[^;]*; /, ""); a = $0 }
         /^c D2ConfsChkMinImplLvl=/ { sub(/^c /, ""); b = $0 }
         END { printf "%s\t%s\t%s\n", v, a, b }'
}

out=$(mktemp)
trap 'rm -f "$out"' EXIT
for run in "${runs[@]}"; do
    read -r file sets <<<"$run"
    for set in $sets; do
        args=$(option_args "$set") || { echo "unknown option set $set" >&2; exit 2; }
        # shellcheck disable=SC2086 # the options are words; exit 10/20 is an answer
        line=$({ "$velmora" "$bench/$file" $args || true; } | trace_of)
        printf '%s\t%s\t%s\n' "$file" "$set" "$line" | tee -a "$out"
    done
done

if [[ $mode == record ]]; then
    cp "$out" "$recorded"
    echo "recorded $(wc -l <"$recorded") runs into $recorded"
elif diff "$recorded" "$out"; then
    echo "trace unchanged ($(wc -l <"$out") runs)"
else
    echo "TRACE CHANGED: the search differs from the recorded one" >&2
    exit 1
fi
