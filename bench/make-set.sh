#!/usr/bin/env bash
# Writes one of the project's generated benchmark sets and establishes its
# expected answers with the reference solvers minisat and cadical: every file
# both answer, they must agree with each other and with the answer the
# construction (or brute force) fixes. Records each one's wall seconds in
# manifest.tsv (the format bench/run.sh and satbench read).
#   bench/make-set.sh [-b BUILD] quick|medium|test [DIR]   (default DIR: out/bench-set/NAME)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
while getopts "b:h" opt; do
    case $opt in
        b) build=$OPTARG ;;
        h) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[[ $# -ge 1 && $# -le 2 ]] || { echo "usage: bench/make-set.sh [-b BUILD] quick|medium|test [DIR]" >&2; exit 2; }
name=$1
dir=$(realpath -m "${2:-$here/out/bench-set/$name}")
satgen=$build/tools/satgen
limit=600  # per reference run; the medium files take minisat about 1 to 20 s

[[ -x $satgen ]] || { echo "$satgen is not built: run make build first" >&2; exit 1; }
for s in minisat cadical; do
    command -v "$s" >/dev/null || { echo "$s not found: scripts/install-deps.sh installs it" >&2; exit 1; }
done

# The set is made beside its final place and moved there once complete.
tmp=$dir.partial
rm -rf "$tmp"
"$satgen" --set "$name" "$tmp" >/dev/null

# reference SOLVER FILE: sets verdict (SAT, UNSAT or UNKNOWN) and secs.
reference() {
    local start rc=0
    start=$(date +%s.%N)
    case $1 in
        minisat) timeout "$limit" minisat -verb=0 "$2" >/dev/null 2>&1 || rc=$? ;;
        cadical) timeout "$limit" cadical -q "$2" >/dev/null 2>&1 || rc=$? ;;
    esac
    secs=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }')
    case $rc in 10) verdict=SAT ;; 20) verdict=UNSAT ;; *) verdict=UNKNOWN ;; esac
}

count=$(($(wc -l <"$tmp/manifest.tsv") - 1))
echo "set $name: $count files; answering each with minisat and cadical (limit $limit s)"
out=$tmp/manifest.new
head -n 1 "$tmp/manifest.tsv" >"$out"
status=0
while IFS=$'\t' read -r file family repo path vars clauses known _ _ notes; do
    reference minisat "$tmp/$file"; m=$verdict; ms=$secs
    reference cadical "$tmp/$file"; c=$verdict; cs=$secs
    expected=$known
    for v in $m $c; do
        [[ $v == UNKNOWN ]] && continue
        if [[ $expected == UNKNOWN ]]; then
            expected=$v
        elif [[ $v != "$expected" ]]; then
            echo "DISAGREE $file: minisat $m, cadical $c, construction $known" >&2
            status=1
        fi
    done
    [[ $expected == UNKNOWN ]] && { echo "NO ANSWER $file: neither reference answered within $limit s" >&2; status=1; }
    printf '%-28s %-7s minisat %8s s  cadical %8s s\n' "$file" "$expected" "$ms" "$cs"
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' \
        "$file" "$family" "$repo" "$path" "$vars" "$clauses" "$expected" "$ms" "$cs" "$notes" >>"$out"
done < <(tail -n +2 "$tmp/manifest.tsv")
[[ $status -eq 0 ]] || { echo "set $name not written: the answers above disagree or are missing (files in $tmp)" >&2; exit 1; }
mv "$out" "$tmp/manifest.tsv"
rm -rf "$dir"
mv "$tmp" "$dir"
echo "set $name written to $dir"
