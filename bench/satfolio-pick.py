#!/usr/bin/env python3
"""Orders satfolio's configurations from bench/satfolio-pick.sh results.

velmora and crandelvox-s0 come first (--first A,B,... names others, or
none); then, one at a time, the configuration that lowers most the PAR-2
score (processor seconds, an unsolved run counting twice the limit) of the
list so far, where each file counts the best time of any configuration in the
list: what a race of the list would get if each configuration had a core of
its own. A run of NAME@original (satfolio-pick.sh -r) is a candidate like any
other: configuration NAME on the formula as given, beside the others on
satprep's output.
usage: satfolio-pick.py [--first A,B,...] LIMIT_OF_FIRST_CSV FIRST.csv [LIMIT SECOND.csv ...]
"""
import csv
import sys

FIXED = ["velmora", "crandelvox-s0"]


def load(pairs):
    times = {}  # (set, file) -> {config: seconds, or None when unsolved}
    wrong = []
    for limit, path in pairs:
        with open(path) as f:
            for row in csv.DictReader(f):
                key = (row["set"], row["file"])
                solved = row["verdict"] in ("SAT", "UNSAT")
                if solved and row["expected"] in ("SAT", "UNSAT") and row["verdict"] != row["expected"]:
                    wrong.append((key, row["config"], row["verdict"]))
                    solved = False
                t = float(row["cpu_s"])
                times.setdefault(key, {})[row["config"]] = (t if solved and t <= limit else None, limit)
    return times, wrong


def par2(times, chosen):
    total, solved = 0.0, 0
    for runs in times.values():
        best = None
        limit = next(iter(runs.values()))[1]
        for c in chosen:
            t = runs.get(c, (None, limit))[0]
            if t is not None and (best is None or t < best):
                best = t
        total += best if best is not None else 2 * limit
        solved += best is not None
    return total, solved


def main():
    args = sys.argv[1:]
    first = FIXED
    if args and args[0] == "--first":
        first = [c for c in args[1].split(",") if c]
        args = args[2:]
    pairs = [(float(args[i]), args[i + 1]) for i in range(0, len(args), 2)]
    times, wrong = load(pairs)
    for key, config, verdict in wrong:
        print(f"WRONG: {config} answered {verdict} on {key[0]}/{key[1]}")
    configs = sorted({c for runs in times.values() for c in runs})
    print(f"{len(times)} files, {len(configs)} configurations")
    print("alone:")
    for c in sorted(configs, key=lambda c: par2(times, [c])[0]):
        p, s = par2(times, [c])
        print(f"  {c:22s} PAR-2 {p:9.1f}  solved {s}")
    chosen = [c for c in first if c in configs]
    print("list:")
    for i, c in enumerate(chosen):
        p, s = par2(times, chosen[: i + 1])
        print(f"  {i + 1:2d} {c:22s} PAR-2 {p:9.1f}  solved {s}")
    while len(chosen) < len(configs):
        rest = [c for c in configs if c not in chosen]
        best = min(rest, key=lambda c: (par2(times, chosen + [c])[0], c))
        chosen.append(best)
        p, s = par2(times, chosen)
        print(f"  {len(chosen):2d} {best:22s} PAR-2 {p:9.1f}  solved {s}")


if __name__ == "__main__":
    main()
