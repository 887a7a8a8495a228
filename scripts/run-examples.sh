#!/usr/bin/env bash
# Solves every bundled example with each solver and with satfolio, which races
# them. Exit status 10 (satisfiable) and 20 (unsatisfiable) are answers, not
# failures.
set -u
build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
fail=0
for f in "$here"/examples/*.cnf; do
  for prog in velmora/velmora crandelvox/crandelvox satfolio/satfolio; do
    echo "== ${prog#*/} $(basename "$f")"
    "$here/$build/$prog" "$f"
    rc=$?
    case $rc in 10|20) ;; *) echo "!! ${prog#*/} exited with $rc"; fail=1 ;; esac
  done
done
exit $fail
