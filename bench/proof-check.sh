#!/usr/bin/env bash
# Solves every UNSATISFIABLE file of a benchmark folder with a proof and
# checks the proof: one line per file with the solving time, the proof size
# and the checking time (processor seconds), then the totals.
#   bench/proof-check.sh SOLVER [OPTION...]
#     SOLVER   velmora or crandelvox (from build/ or $BUILD)
#     OPTION   extra solver options, e.g. -proofBinary 1, or s 3 f 1
# BENCH_DIR (default out/bench-set/quick, written by make bench-set) holds the
# files and manifest.tsv;
# LIMIT (default 60) bounds each solver run in processor seconds.
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
dir=${BENCH_DIR:-$here/out/bench-set/quick}
[[ -f $dir/manifest.tsv ]] || {
    echo "no benchmark folder with a manifest.tsv at $dir: make bench-set writes the default one, BENCH_DIR names another" >&2
    exit 2
}
limit=${LIMIT:-60}
solver=${1:?usage: bench/proof-check.sh velmora|crandelvox [OPTION...]}
shift
case $solver in
    velmora) bin=$build/velmora/velmora proofopt=-proof format=velmora ;;
    crandelvox) bin=$build/crandelvox/crandelvox proofopt=p format=crandelvox ;;
    *) echo "unknown solver $solver" >&2; exit 2 ;;
esac
checker=$build/tools/satcheck
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-62s %8s %10s %8s %6s  %s\n' file solve_s proof_MB check_s ratio verdict
total_solve=0 total_check=0 failed=0 unanswered=0
for name in $(awk -F'\t' 'NR > 1 && $7 == "UNSAT" { print $1 }' "$dir/manifest.tsv"); do
    proof=$work/proof
    rm -f "$proof"
    /usr/bin/time -o "$work/time" -f '%U %S' bash -c 'ulimit -t $((2 * $1)); exec "${@:2}"' _ "$limit" \
        "$bin" "$dir/$name" "$@" "$proofopt" "$proof" >"$work/out" 2>/dev/null
    rc=$?
    solve_s=$(awk 'END { printf "%.2f", $1 + $2 }' "$work/time")
    if [[ $rc -ne 20 ]]; then
        printf '%-62s %8s  no UNSAT answer (exit status %d)\n' "$name" "$solve_s" "$rc"
        unanswered=$((unanswered + 1))
        continue
    fi
    /usr/bin/time -o "$work/time" -f '%U %S' "$checker" --format "$format" --exit 20 --expect UNSAT \
        --proof "$proof" "$dir/$name" "$work/out" >"$work/check" 2>&1
    check_s=$(awk 'END { printf "%.2f", $1 + $2 }' "$work/time")
    verdict=$(head -1 "$work/check")
    [[ $verdict == OK* ]] || failed=$((failed + 1))
    size=$(stat -c %s "$proof" 2>/dev/null || echo 0)
    printf '%-62s %8s %10.1f %8s %6s  %s\n' "$name" "$solve_s" "$(bc -l <<<"$size / 1048576")" "$check_s" \
        "$(awk -v a="$check_s" -v b="$solve_s" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')" \
        "$(tr '\n' ' ' <"$work/check" | cut -c1-160)"
    total_solve=$(bc -l <<<"$total_solve + $solve_s")
    total_check=$(bc -l <<<"$total_check + $check_s")
done
printf 'total over the UNSAT answers: solving %.2f s, checking %.2f s, %d proofs not OK; %d files without an UNSAT answer\n' \
    "$total_solve" "$total_check" "$failed" "$unanswered"
