#!/usr/bin/env python3
"""Summarises one bench/run.sh result folder: writes summary.md, the cactus
data files and cactus.png (through gnuplot) next to results.csv.

usage: bench/summary.py RESULT_DIR
"""
import csv
import math
import os
import shutil
import subprocess
import sys

REFERENCE = "minisat"
# GNU time reports hundredths of a second; a floor keeps ratios of
# near-instant runs finite.
TIME_FLOOR = 0.01
# Ratios over near-instant runs mostly compare start-up costs; the summary
# also gives the ratio over the instances that take the reference this long.
NONTRIVIAL_S = 0.1


def load(path):
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    for r in rows:
        r["cpu_s"] = float(r["cpu_s"])
        r["wall_s"] = float(r["wall_s"])
        r["rss_kb"] = int(r["rss_kb"])
        r["limit_s"] = float(r["limit_s"])
        # An answer past the limit does not count: every solver gets the same budget.
        r["solved"] = r["check"] in ("ok", "unverified") and r["cpu_s"] <= r["limit_s"]
    return rows


def geomean(values):
    if not values:
        return None
    return math.exp(sum(math.log(v) for v in values) / len(values))


def fmt(x, digits=2):
    return "–" if x is None else f"{x:.{digits}f}"


def solver_stats(runs, reference):
    limit = runs[0]["limit_s"]
    solved = [r for r in runs if r["solved"]]
    stats = {
        "runs": len(runs),
        "solved": len(solved),
        "sat": sum(r["verdict"] == "SAT" for r in solved),
        "unsat": sum(r["verdict"] == "UNSAT" for r in solved),
        "wrong": sum(r["check"] == "wrong" for r in runs),
        "unverified": sum(r["check"] == "unverified" for r in runs),
        "errors": sum(r["verdict"] == "ERROR" for r in runs),
        "par2": sum(r["cpu_s"] if r["solved"] else 2 * limit for r in runs),
        "max_rss_mb": max(r["rss_kb"] for r in runs) / 1024,
    }
    both = [(r, reference[r["instance"]]) for r in solved
            if r["instance"] in reference and reference[r["instance"]]["solved"]]
    stats["no_answer"] = stats["runs"] - stats["solved"] - stats["wrong"] - stats["errors"]
    stats["both"] = len(both)
    stats["time_ratio"] = geomean([max(r["cpu_s"], TIME_FLOOR) / max(m["cpu_s"], TIME_FLOOR) for r, m in both])
    slow = [(r, m) for r, m in both if m["cpu_s"] >= NONTRIVIAL_S]
    stats["slow"] = len(slow)
    stats["slow_ratio"] = geomean([max(r["cpu_s"], TIME_FLOOR) / m["cpu_s"] for r, m in slow])
    rss_ratios = [r["rss_kb"] / m["rss_kb"] for r, m in both if m["rss_kb"] > 0]
    stats["rss_ratio"] = geomean(rss_ratios)
    stats["rss_ratio_max"] = max(rss_ratios) if rss_ratios else None
    return stats


def why(outdir, run):
    """First line of the checker's verdict, or of the program's error output."""
    base = os.path.join(outdir, "logs", run["solver"], run["instance"][:-len(".cnf")])
    for ext in (".check", ".err"):
        if os.path.exists(base + ext):
            with open(base + ext, errors="replace") as f:
                line = f.readline().strip()
            if line:
                return line.replace("|", "/")[:120]
    return ""


def write_cactus(outdir, by_solver, limit):
    """One data file per solver (rank, CPU s of solved runs in increasing
    order); returns True when gnuplot drew cactus.png. The axes fit the data:
    the ranks every solver solved at the timer's floor are left out on the
    left (the x label says how many), the y axis spans the floor to the limit
    line or the slowest solved run, whichever is higher."""
    names = []
    floor_runs = []
    slowest = TIME_FLOOR
    for solver, runs in by_solver.items():
        times = sorted(max(r["cpu_s"], TIME_FLOOR) for r in runs if r["solved"])
        path = os.path.join(outdir, f"cactus-{solver}.dat")
        with open(path, "w") as f:
            for i, t in enumerate(times, 1):
                f.write(f"{i} {t:.2f}\n")
        if times:
            names.append(solver)
            floor_runs.append(sum(t <= TIME_FLOOR for t in times))
            slowest = max(slowest, times[-1])
    if not names or not shutil.which("gnuplot"):
        return False
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cactus.gp")
    total = max(len(runs) for runs in by_solver.values())
    # Keep a few floor points of the fastest line so each curve shows where it leaves the floor.
    skipped = max(0, min(floor_runs) - 3)
    subprocess.run(["gnuplot", "-e", f"dir='{outdir}'; solvers='{' '.join(names)}'; "
                    f"limit={limit}; total={total}; skipped={skipped}; floor={TIME_FLOOR}; "
                    f"slowest={slowest}", script], check=True)
    return True


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    outdir = os.path.abspath(sys.argv[1])
    rows = load(os.path.join(outdir, "results.csv"))
    if not rows:
        sys.exit("no runs in results.csv")
    by_solver = {}
    for r in rows:
        by_solver.setdefault(r["solver"], []).append(r)
    limit = rows[0]["limit_s"]
    reference = {r["instance"]: r for r in by_solver.get(REFERENCE, [])}
    instances = sorted({r["instance"] for r in rows})
    machine = ""
    machine_file = os.path.join(outdir, "machine.txt")
    if os.path.exists(machine_file):
        with open(machine_file) as f:
            machine = f.read().strip()

    lines = [f"# Benchmark {os.path.basename(outdir)}", "",
             machine, "",
             f"{len(instances)} instances, limit {limit:g} s of processor time per run. "
             f"PAR-2 charges an unsolved run twice the limit. Ratios to {REFERENCE} are geometric means "
             f"over the instances both solved (times floored at {TIME_FLOOR} s); RSS is peak resident memory.", "",
             "| solver | solved | SAT | UNSAT | no answer | wrong | errors | unverified | PAR-2 total s | "
             f"PAR-2 mean s | time ratio to {REFERENCE} (n) | same, {REFERENCE} >= {NONTRIVIAL_S} s (n) | "
             f"max RSS MB | RSS ratio to {REFERENCE} (max) |",
             "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for solver, runs in by_solver.items():
        s = solver_stats(runs, reference)
        lines.append(
            f"| {solver} | {s['solved']}/{s['runs']} | {s['sat']} | {s['unsat']} | {s['no_answer']} | "
            f"{s['wrong']} | {s['errors']} | {s['unverified']} | {s['par2']:.1f} | {s['par2'] / s['runs']:.2f} | "
            f"{fmt(s['time_ratio'])} ({s['both']}) | {fmt(s['slow_ratio'])} ({s['slow']}) | {s['max_rss_mb']:.1f} | "
            f"{fmt(s['rss_ratio'])} ({fmt(s['rss_ratio_max'])}) |")
    lines.append("")
    if write_cactus(outdir, by_solver, limit):
        lines += ["![cactus plot](cactus.png)", ""]

    wrong = [r for r in rows if r["check"] == "wrong" or r["verdict"] == "ERROR"]
    if wrong:
        lines += ["## Wrong answers and errors", "", "| solver | instance | expected | verdict | exit | why |",
                  "|---|---|---|---|---|---|"]
        lines += [f"| {r['solver']} | {r['instance']} | {r['expected']} | {r['verdict']} | {r['exit']} | "
                  f"{why(outdir, r)} |" for r in wrong]
        lines.append("")

    solvers = list(by_solver)
    cell = {(r["solver"], r["instance"]): r for r in rows}
    lines += ["## Processor seconds per instance", "",
              "A dash is a run without an accepted answer within the limit.", "",
              "| instance | expected | " + " | ".join(solvers) + " |",
              "|---|---|" + "---|" * len(solvers)]
    for inst in instances:
        cells = []
        for solver in solvers:
            r = cell.get((solver, inst))
            cells.append("" if r is None else f"{r['cpu_s']:.2f}" if r["solved"] else "–")
        expected = next(r["expected"] for r in rows if r["instance"] == inst)
        lines.append(f"| {inst} | {expected} | " + " | ".join(cells) + " |")

    with open(os.path.join(outdir, "summary.md"), "w") as f:
        f.write("\n".join(lines) + "\n")
    print(f"summary: {os.path.join(outdir, 'summary.md')}")


if __name__ == "__main__":
    main()
