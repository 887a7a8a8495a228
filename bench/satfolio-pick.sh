#!/usr/bin/env bash
# Measures every configuration of satfolio's list alone (satfolio --configs
# NAME, which checks each answer), one run at a time, and writes the rows
# set,file,expected,config,verdict,cpu_s,wall_s to CSV (processor time of the
# whole run, the solver and satprep included); bench/satfolio-pick.py orders
# the list from such files. The limit is each solver's processor time, so that
# a loaded machine does not cut a run short. With -r each configuration also
# runs on the formula as given (--no-preprocess), as NAME@original; -c names
# the configurations to measure (default: the whole list).
#   bench/satfolio-pick.sh -d DIR [-t SECONDS] [-b BUILD] [-o CSV] [-r] [-c A,B,...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=
limit=5
build=$here/build
csv=/dev/stdout
original=0
only=
while getopts "d:t:b:o:rc:" opt; do
    case $opt in
        d) dir=$OPTARG ;;
        t) limit=$OPTARG ;;
        b) build=$OPTARG ;;
        o) csv=$OPTARG ;;
        r) original=1 ;;
        c) only=$OPTARG ;;
        *) exit 1 ;;
    esac
done
[[ -f $dir/manifest.tsv ]] || { echo "-d DIR: a folder with a manifest.tsv" >&2; exit 1; }
satfolio=$build/satfolio/satfolio
if [[ -n $only ]]; then
    IFS=, read -r -a configs <<<"$only"
else
    mapfile -t configs < <("$satfolio" --list | awk '{ print $2 }')
fi
runs=("${configs[@]}")
((original)) && runs+=("${configs[@]/%/@original}")
timing=$(mktemp)
trap 'rm -f "$timing"' EXIT

echo "set,file,expected,config,verdict,cpu_s,wall_s" >"$csv"
set_name=$(basename "$dir")
tail -n +2 "$dir/manifest.tsv" | while IFS=$'\t' read -r file _ _ _ _ _ expected _; do
    for run in "${runs[@]}"; do
        name=${run%@original}
        form=()
        [[ $run == "$name" ]] || form=(--no-preprocess)
        rc=0
        # Ample wall-clock slack: a loaded machine gives a run well under a core.
        /usr/bin/time -f "%e %U %S" -o "$timing" timeout $((10 * limit + 30)) \
            "$satfolio" "$dir/$file" --configs "$name" "${form[@]}" -t $((10 * limit)) \
            --cpu-limit "$limit" >/dev/null 2>&1 </dev/null || rc=$?
        read -r wall user sys < <(tail -n 1 "$timing")
        case $rc in 10) v=SAT ;; 20) v=UNSAT ;; 0) v=UNKNOWN ;; *) v=ERROR$rc ;; esac
        echo "$set_name,$file,$expected,$run,$v,$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }'),$wall"
    done
done >>"$csv"
