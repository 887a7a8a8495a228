#!/usr/bin/env python3
"""Summary of bench/satprep.sh's CSV: usage satprep-summary.py CSV LIMIT.

A solver run without an answer counts as LIMIT seconds, and every time is
at least the timer's 0.01 s. A speed-up is the original's time over the
simplifier's time plus the solver's on the simplified file. The "hard"
files are those one of the solvers needs at least 1 s for on the original:
on the others the ratios measure the timer and the simplifier's start-up."""
import csv
import math
import sys

rows = list(csv.DictReader(open(sys.argv[1])))
limit = float(sys.argv[2])


def t(sec, rc):
    if rc not in ("10", "20"):
        return limit
    return max(float(sec), 0.01)


def gm(xs):
    return math.exp(sum(math.log(x) for x in xs) / len(xs)) if xs else float("nan")


files, seen = [], set()
for r in rows:
    if r["file"] not in seen:
        seen.add(r["file"])
        files.append(r)

print("| file | vars | lits | satprep vars | satprep lits | satprep s | minisat vars | minisat lits | minisat s |")
print("|---|---|---|---|---|---|---|---|---|")
keys = ["vars", "lits", "satprep_vars", "satprep_lits", "satprep_s", "minisat_vars", "minisat_lits", "minisat_s"]
tot = dict.fromkeys(keys, 0.0)
for r in files:
    print("| " + " | ".join([r["file"]] + [r[k] for k in keys]) + " |")
    for k in keys:
        tot[k] += float(r[k])
print("| **total** | " + " | ".join(f"{tot[k]:.2f}" if k.endswith("_s") else f"{tot[k]:.0f}" for k in keys) + " |")

solvers = sorted({r["solver"] for r in rows if r["solver"]})
if not solvers:
    sys.exit(0)
hard = {r["file"] for r in rows if r["solver"] and t(r["orig_s"], r["orig_rc"]) >= 1.0}


def sp(r):
    return t(r["orig_s"], r["orig_rc"]) / (t(r["simp_s"], r["simp_rc"]) + float(r["satprep_s"]))


def ref(r):
    if r["minisat_rc"] not in ("0", "20"):
        return t(r["orig_s"], r["orig_rc"]) / limit
    return t(r["orig_s"], r["orig_rc"]) / (t(r["ref_s"], r["ref_rc"]) + float(r["minisat_s"]))


print()
print("Processor seconds: original -> satprep + solver | minisat -dimacs + solver (a run without an answer: "
      f"{limit:g} s; * marks the hard files)")
print()
print("| file | " + " | ".join(solvers) + " |")
print("|---|" + "---|" * len(solvers))
for f in files:
    cells = []
    for s in solvers:
        r = next(x for x in rows if x["file"] == f["file"] and x["solver"] == s)
        cells.append(f"{t(r['orig_s'], r['orig_rc']):.2f} -> {float(r['satprep_s']) + t(r['simp_s'], r['simp_rc']):.2f}"
                     f" \\| {float(r['minisat_s']) + t(r['ref_s'], r['ref_rc']):.2f}")
    print(f"| {f['file']}{' *' if f['file'] in hard else ''} | " + " | ".join(cells) + " |")

print()
print("| solver | files | geometric mean speed-up, satprep | minisat -dimacs | hard files | satprep | minisat -dimacs |")
print("|---|---|---|---|---|---|---|")
for s in solvers:
    sel = [r for r in rows if r["solver"] == s]
    hs = [r for r in sel if r["file"] in hard]
    print(f"| {s} | {len(sel)} | {gm([sp(r) for r in sel]):.2f}x | {gm([ref(r) for r in sel]):.2f}x "
          f"| {len(hs)} | {gm([sp(r) for r in hs]):.2f}x | {gm([ref(r) for r in hs]):.2f}x |")
