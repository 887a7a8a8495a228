#!/usr/bin/env bash
# bench/run.sh spread over hosts, with this machine as the only host (":" in
# GNU parallel's login file): one results.csv with every run judged "ok", and
# the summary. Exit 77 (skipped) without GNU parallel or GNU time.
# usage: bench-hosts.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1 build=$2
command -v parallel >/dev/null || { echo "GNU parallel missing: skipped"; exit 77; }
[[ -x /usr/bin/time ]] || { echo "GNU time missing: skipped"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/set"
cp "$src"/examples/*.cnf "$work/set/"
printf 'file\texpected\nphp_4_3_unsat.cnf\tUNSAT\nsat_small.cnf\tSAT\n' >"$work/set/manifest.tsv"
echo ":" >"$work/hosts"

bash "$src/bench/run.sh" -d "$work/set" -t 10 -s "velmora crandelvox satfolio-n2" -b "$build" \
    -o "$work/out" -H "$work/hosts" -j 2
csv=$work/out/latest/results.csv
rows=$(tail -n +2 "$csv" | wc -l)
ok=$(tail -n +2 "$csv" | awk -F, '$5 == "ok"' | wc -l)
[[ $rows -eq 6 && $ok -eq 6 ]] || { echo "expected 6 runs judged ok, got $ok of $rows:"; cat "$csv"; exit 1; }
[[ -s $work/out/latest/summary.md ]] || { echo "no summary.md"; exit 1; }
echo "6 runs over the host list, all ok"
