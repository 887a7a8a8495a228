#!/usr/bin/env bash
# Split and conquer as a schedule, for a machine with too few cores to measure
# it: per file and configuration, the unsplit run's processor time, then every
# part of `satfolio --cube` run alone (--jobs 1, no budget, no uncut run) with
# its processor time, and the time a greedy schedule of those parts (in queue
# order, each to the first free worker) takes on K workers, plus the cubing
# time and satprep's (both runs simplify first unless -p is given). The U
# columns add what --cube does by default: the uncut formula runs first on
# one worker for at most B processor seconds (-u, default 1, as
# --uncut-budget), the parts on the others; taken from the unsplit run, it
# ends the run when it finishes first. Meant for UNSATISFIABLE files: on a
# SATISFIABLE one the run ends at the first satisfiable part, so the schedule
# figures mean little.
#   bench/cube-schedule.sh [-b BUILD] [-d DEPTH] [-c "CONFIG ..."] [-l CPU_LIMIT] [-u B] [-m W] [-p] [-k DIR] FILE...
# -p: --no-preprocess for both runs; -m W: --cube-min-shrink W for the cut;
# -k DIR: keep each cube run's output there.
# Rows (CSV on standard output): file,config,unsplit_s,unsplit_verdict,parts,
# cubing_s,prep_s,parts_cpu_s,longest_s,verdict,T2,T4,T8,T16,T32,U2,U4,U8,U16,U32
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
depth=7
configs="velmora crandelvox-s0"
limit=600
uncut=1
shrink=()
prep=()
keep=
while getopts "b:d:c:l:u:m:pk:" opt; do
    case $opt in
        b) build=$OPTARG ;;
        d) depth=$OPTARG ;;
        c) configs=$OPTARG ;;
        l) limit=$OPTARG ;;
        u) uncut=$OPTARG ;;
        m) shrink=(--cube-min-shrink "$OPTARG") ;;
        p) prep=(--no-preprocess) ;;
        k) keep=$OPTARG ;;
        *) exit 1 ;;
    esac
done
shift $((OPTIND - 1))
satfolio=$build/satfolio/satfolio
out=$(mktemp)
trap 'rm -f "$out"' EXIT

verdict() { case $1 in 10) echo SAT ;; 20) echo UNSAT ;; 0) echo UNKNOWN ;; *) echo "ERROR$1" ;; esac; }

echo "file,config,unsplit_s,unsplit_verdict,parts,cubing_s,prep_s,parts_cpu_s,longest_s,verdict,T2,T4,T8,T16,T32,U2,U4,U8,U16,U32"
for file in "$@"; do
    for config in $configs; do
        rc=0
        "$satfolio" "$file" --configs "$config" --cpu-limit "$limit" "${prep[@]}" >"$out" 2>/dev/null </dev/null || rc=$?
        unsplit=$(sed -n 's/^c cpu \([0-9.]*\) s.*/\1/p' "$out")
        uv=$(verdict $rc)
        rc=0
        "$satfolio" "$file" --cube --jobs 1 --part-budget 0 --uncut-budget 0 --cube-depth "$depth" \
            "${shrink[@]}" --configs "$config" --cpu-limit "$limit" "${prep[@]}" >"$out" 2>/dev/null </dev/null || rc=$?
        [ -n "$keep" ] && cp "$out" "$keep/$(basename "$file").$config.cube"
        python3 - "$out" "$(basename "$file")" "$config" "$unsplit" "$uv" "$(verdict $rc)" "$uncut" <<'PY'
import heapq, re, sys
path, name, config, unsplit, uv, v, uncut = sys.argv[1:]
text = open(path).read()
parts = [float(x) for x in re.findall(r"^c part \d+ \w+.*?, cpu ([0-9.]+) s", text, re.M)]
m = re.search(r"^c cubes: (\d+) parts, cubing ([0-9.]+) s, parts CPU total ([0-9.]+) s, "
              r"longest part ([0-9.]+) s", text, re.M)
count, cubing, total, longest = m.groups() if m else ("0", "0", "0", "0")
p = re.search(r"^c cubes: .*, satprep ([0-9.]+) s$", text, re.M)
prep = p.group(1) if p else "0"
serial = float(prep) + float(cubing)
def makespan(k, busy=0.0):
    # when the last part ends; `busy`: the first worker starts on parts only then
    free = [busy] + [0.0] * (k - 1)
    heapq.heapify(free)
    end = 0.0
    for p in parts:  # queue order: each part to the first free worker
        end = max(end, free[0] + p)
        heapq.heapreplace(free, free[0] + p)
    return end
def with_uncut(k):
    # the uncut run on one worker for at most the budget, beside the parts;
    # a formula cut into one part is not run twice
    b = float(uncut)
    whole = float(unsplit) if unsplit and uv != "UNKNOWN" else float("inf")
    if b <= 0 or len(parts) <= 1:
        return serial + makespan(k)
    if whole <= b:
        return min(whole, serial + makespan(k, busy=whole) if k > 1 else whole)
    return serial + makespan(k, busy=b) if k > 1 else serial + b + makespan(1)
ks = (2, 4, 8, 16, 32)
spans = ["%.2f" % (serial + makespan(k)) for k in ks] + ["%.2f" % with_uncut(k) for k in ks]
print(",".join([name, config, unsplit or "", uv, count, cubing, prep, total, longest, v] + spans))
PY
    done
done
