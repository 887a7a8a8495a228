#!/usr/bin/env bash
# Writes proofs that are cheap to make and costly for a careless DRAT checker,
# against a four-clause unsatisfiable formula (all sign patterns of variables
# 1 and 2; the other variables occur only in the proof), for timing
# satcheck --proof:
#   bench/drat-adversary.sh KIND N DIR
#     repeat    the lemma "1 3" N times, then the refutation "1", "0"
#     absent    the lemma "1 3" N times, then 2N deletions of it (the last N
#               name a clause no longer there), then the refutation
#     missing   N deletions of different clauses that never were, then the
#               refutation
# DIR gets KIND-N.cnf and KIND-N.drat; the two paths are printed.
# Example: bench/drat-adversary.sh repeat 2000000 /tmp/adv
#          build/tools/satcheck --proof /tmp/adv/repeat-2000000.drat /tmp/adv/repeat-2000000.cnf
set -euo pipefail
usage="usage: bench/drat-adversary.sh repeat|absent|missing N DIR"
kind=${1:?$usage} n=${2:?$usage} dir=${3:?$usage}
mkdir -p "$dir"
base=$dir/$kind-$n
vars=3
[[ $kind == missing ]] && vars=$((1003 + n / 1000))
printf 'p cnf %d 4\n1 2 0\n-1 2 0\n1 -2 0\n-1 -2 0\n' "$vars" >"$base.cnf"
case $kind in
    repeat) awk -v n="$n" 'BEGIN { for (i = 0; i < n; i++) print "1 3 0"; print "1 0"; print "0" }' ;;
    absent) awk -v n="$n" 'BEGIN { for (i = 0; i < n; i++) print "1 3 0"
                                   for (i = 0; i < 2 * n; i++) print "d 1 3 0"; print "1 0"; print "0" }' ;;
    missing) awk -v n="$n" 'BEGIN { for (i = 0; i < n; i++) print "d " 3 + i % 1000 " -" 1003 + int(i / 1000) " 0"
                                    print "1 0"; print "0" }' ;;
    *) echo "$usage" >&2; exit 2 ;;
esac >"$base.drat"
echo "$base.cnf $base.drat"
