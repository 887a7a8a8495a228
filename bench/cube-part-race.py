#!/usr/bin/env python3
"""Would racing two configurations on each part beat one configuration per
part? From the outputs `bench/cube-schedule.sh -k DIR` keeps (the same parts,
solved alone by each configuration), per file: the greedy schedule on K
workers (queue order, each part to the first free worker) of
  A, B      one configuration on every part,
  race      both on every part, two workers per part, done at the faster,
  best      each part by the configuration faster on it (an oracle no
            schedule has: the bound any choice per part stays above),
plus the serial part (satprep and cubing). Processor seconds throughout.
    bench/cube-part-race.py DIR CONFIG_A CONFIG_B
"""
import glob, heapq, os, re, sys

def parts(path):
    text = open(path).read()
    times = {int(n): float(t) for n, t in
             re.findall(r"^c part (\d+) \w+.*?, cpu ([0-9.]+) s", text, re.M)}
    m = re.search(r"^c cubes: .*cubing ([0-9.]+) s.*?(?:, satprep ([0-9.]+) s)?$", text, re.M)
    serial = float(m.group(1)) + float(m.group(2) or 0) if m else 0.0
    return times, serial

def makespan(durations, k):
    free = [0.0] * k
    for d in durations:
        heapq.heapreplace(free, free[0] + d)
    return max(free)

def main():
    folder, a, b = sys.argv[1:4]
    ks = (2, 4, 8, 16, 32)
    print("| file | parts | CPU A | CPU B | CPU race | B faster on | "
          + " | ".join("K=%d A / B / race / best" % k for k in ks) + " |")
    print("|---" * (6 + len(ks)) + "|")
    for pa in sorted(glob.glob(os.path.join(folder, "*." + a + ".cube"))):
        pb = pa[: -len(a + ".cube")] + b + ".cube"
        if not os.path.exists(pb):
            continue
        ta, sa = parts(pa)
        tb, sb = parts(pb)
        nodes = sorted(set(ta) & set(tb))  # the queue runs the parts in tree order
        if not nodes or len(nodes) != len(ta) or len(nodes) != len(tb):
            continue  # not the same parts (one run ended early)
        da = [ta[n] for n in nodes]
        db = [tb[n] for n in nodes]
        dm = [min(x, y) for x, y in zip(da, db)]
        serial = max(sa, sb)
        cells = []
        for k in ks:
            race = makespan(dm, max(1, k // 2))
            cells.append("%.2f / %.2f / %.2f / %.2f" % (
                serial + makespan(da, k), serial + makespan(db, k), serial + race,
                serial + makespan(dm, k)))
        print("| %s | %d | %.2f | %.2f | %.2f | %d | %s |" % (
            os.path.basename(pa)[: -len("." + a + ".cube")], len(nodes), sum(da), sum(db),
            2 * sum(dm), sum(1 for x, y in zip(da, db) if y < x), " | ".join(cells)))

main()
