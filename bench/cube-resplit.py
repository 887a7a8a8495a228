#!/usr/bin/env python3
"""Split and conquer as a schedule with a part budget, as `satfolio --cube`
runs it: satprep on FILE, the cuber on its output (`satfolio --cubes-out
--cube-depth D`), then every part (that output plus its cube as unit
clauses, the file a part's solver gets) run alone by one configuration. A
part whose processor time passes B is charged B on its worker and cut again
as satfolio cuts it (the cuber, `--cube-depth R`, on the part's own file,
which propagates to what the cuber sees at that node), its parts queued
first; one the cut leaves whole runs again without a budget, and one the
first cut left whole (a leaf above the depth) runs without a budget from
the start. The greedy schedule on K workers (the queue's next part to the
first free worker; a cut's parts queued when the charged B and the cut are
done) gives R_K; T_K is the same parts without a budget (cube-schedule.sh's
T). Both add satprep and the first cut. Processor seconds throughout.
    bench/cube-resplit.py [-b BUILD] [-d D] [-B B] [-r R] [-c "CONFIG ..."]
                          [-l CPU_LIMIT] [-u "CONFIG ..."] FILE...
-u: configurations run unsplit too (satfolio FILE --configs C, satprep
first), default those of -c; -l: processor seconds an unsplit run, or a
part run to its end, may take (figures past it are printed "over"). Rows (CSV on standard output): file,config,
unsplit_s,prep_s,cubing_s,parts,parts_cpu_s,longest_s,T2..T32,B,
final_parts,resplits,charged_cpu_s,R2..R32
"""
import argparse, heapq, os, re, resource, shutil, subprocess, sys, tempfile

KS = (2, 4, 8, 16, 32)


def child_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def timed(argv, limit=0):
    """Runs argv, its output kept; (exit status, output, processor seconds).
    limit: whole processor seconds after which the kernel stops it (0: none)."""
    def cap():
        if limit > 0:
            resource.setrlimit(resource.RLIMIT_CPU, (limit, limit + 1))
    before = child_cpu()
    p = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       stdin=subprocess.DEVNULL, preexec_fn=cap if limit > 0 else None, text=True)
    return p.returncode, p.stdout + p.stderr, child_cpu() - before


class Cutter:
    def __init__(self, args, tmp):
        self.a, self.tmp = args, tmp
        self.satfolio = os.path.join(args.build, "satfolio", "satfolio")

    def cut(self, path, depth):
        """The cubes satfolio's cuber leaves of the formula in `path`, its
        clause lines, and the cut's processor seconds (as it reports them)."""
        out = os.path.join(self.tmp, "cut.inccnf")
        rc, text, _ = timed([self.satfolio, "--cubes-out", out, path, "--cube-depth", str(depth)])
        if rc != 0:
            sys.exit("cutting %s failed: %s" % (path, text))
        m = re.search(r"cubing ([0-9.]+) s", text)
        body, cubes = [], []
        with open(out) as f:
            next(f)
            for line in f:
                if line.startswith("a "):
                    cubes.append([int(x) for x in line.split()[1:-1]])
                else:
                    body.append(line)
        return cubes, body, float(m.group(1)) if m else 0.0


def solver_argv(build, config, path):
    # as satfolio starts a part (bare output, no proof asked)
    if config == "velmora":
        return [os.path.join(build, "velmora", "velmora"), path, "-quiet", "1"]
    if not re.fullmatch(r"crandelvox-s\d", config):
        sys.exit("parts run by velmora or crandelvox-sN only")
    return [os.path.join(build, "crandelvox", "crandelvox"), path, "s", config[-1], "o", "2"]


class Part:
    def __init__(self, cube, whole):
        self.cube = cube
        self.whole = whole  # the cuber found nothing to cut on: no budget
        self.time = 0.0     # processor seconds, alone (B + a little when stopped at B)
        self.over = False   # ran past B (and has a budget)
        self.cut_s = 0.0
        self.parts = None   # once cut again: its parts in queue order; [] nothing to cut
        self.again = 0.0    # cut into nothing: its run without a budget


def leaves(cubes, base, depth):
    # a leaf cube shorter than the cut's depth was left whole by the cuber
    # (failed literals lengthen a cube, so a longer one may have been too)
    return [Part(c, len(c) - base < depth) for c in cubes]


def run_part(ctx, part, budget):
    path = os.path.join(ctx.tmp, "part.cnf")
    with open(path, "w") as f:
        f.write("p cnf %d %d\n" % (ctx.vars, len(ctx.body) + len(part.cube)))
        f.writelines(ctx.body)
        f.writelines("%d 0\n" % l for l in part.cube)
    to_end = budget <= 0 or part.whole
    limit = ctx.a.l if to_end else budget
    rc, text, cpu = timed(solver_argv(ctx.a.build, ctx.config, path), limit)
    if rc == 10:
        sys.exit("part %s SATISFIABLE: meant for unsatisfiable files" % part.cube)
    # at the limit the kernel's SIGXCPU stops the solver, or it stops itself
    # with no answer (exit 0)
    if rc > 0 and rc != 20:
        sys.exit("part %s ended with %d: %s" % (part.cube, rc, text[-300:]))
    if rc <= 0 and to_end:
        ctx.capped = True  # stopped at the run's limit: its time is a lower bound
    elif rc <= 0:
        part.over = True
    part.time = cpu
    return path


def measure(ctx, part, budget, full):
    """Runs the part (to its end when `full`), and when it passes the budget
    cuts it again and measures its parts the same way."""
    path = run_part(ctx, part, 0 if full else budget)
    if full and not part.whole and part.time > budget:
        part.over = True
    if not part.over:
        return
    cubes, _, part.cut_s = ctx.cutter.cut(path, ctx.a.r)
    if len(cubes) == 1 and not cubes[0]:
        part.parts = []  # nothing to cut: it runs again, to its end
        again = Part(part.cube, True)
        run_part(ctx, again, 0)
        part.again = again.time
        return
    part.parts = leaves([part.cube + c for c in cubes], len(part.cube), ctx.a.r)
    for p in part.parts:
        measure(ctx, p, budget, False)


def schedule(parts, k, budget):
    """The end of the last part on k workers; the CPU charged; the parts
    run; the cuts made."""
    free = [0.0] * k
    queue = list(reversed(parts))  # the back runs next
    released = []  # (time, order, parts) cut parts queued once their cut is done
    end = charged = 0.0
    done = cuts = order = 0
    while queue or released:
        t = free[0]
        while released and released[0][0] <= t:
            queue.extend(reversed(heapq.heappop(released)[2]))
        if not queue:
            heapq.heapreplace(free, max(t, released[0][0]))
            continue
        p = queue.pop()
        if budget > 0 and p.over:
            span = budget
            cuts += 1
            if p.parts:
                order += 1
                heapq.heappush(released, (t + budget + p.cut_s, order, p.parts))
            else:
                span += p.again
                done += 1
        else:
            span = p.time
            done += 1
        charged += span
        end = max(end, t + span)
        heapq.heapreplace(free, t + span)
    return end, charged, done, cuts


def unsplit(a, file, config):
    rc, text, _ = timed([os.path.join(a.build, "satfolio", "satfolio"), file, "--configs", config,
                         "--cpu-limit", str(a.l)])
    m = re.search(r"^c cpu ([0-9.]+) s", text, re.M)
    return (m.group(1) if m else "") + ("" if rc == 20 else " (exit %d)" % rc)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("-b", dest="build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    ap.add_argument("-d", type=int, default=7)
    ap.add_argument("-B", type=int, default=1)
    ap.add_argument("-r", type=int, default=2)
    ap.add_argument("-c", default="crandelvox-s0 crandelvox-s2")
    ap.add_argument("-u", default=None)
    ap.add_argument("-l", type=int, default=600)
    ap.add_argument("files", nargs="+")
    a = ap.parse_args()
    a.build = os.path.abspath(a.build)
    print("file,config,unsplit_s,prep_s,cubing_s,parts,parts_cpu_s,longest_s,"
          + ",".join("T%d" % k for k in KS) + ",B,final_parts,resplits,charged_cpu_s,"
          + ",".join("R%d" % k for k in KS), flush=True)
    tmp = tempfile.mkdtemp(prefix="cube-resplit-%d-" % os.getpid())
    try:
        for file in a.files:
            name = os.path.basename(file)
            for config in (a.c.split() if a.u is None else a.u.split()):
                print("%s,%s,%s" % (name, config, unsplit(a, file, config)) + "," * 19, flush=True)
            prepped = os.path.join(tmp, "prep.cnf")
            rc, text, prep = timed([os.path.join(a.build, "satprep", "satprep"), file, "-o", prepped,
                                    "--map", os.path.join(tmp, "prep.map")])
            if rc != 0:
                print("%s,satprep,,%.2f,exit %d" % (name, prep, rc), flush=True)
                continue
            with open(prepped) as f:
                header = next(l for l in f if l.startswith("p "))
            cutter = Cutter(a, tmp)
            cubes, body, cubing = cutter.cut(prepped, a.d)
            for config in a.c.split():
                ctx = argparse.Namespace(a=a, tmp=tmp, vars=int(header.split()[2]), body=body,
                                         config=config, cutter=cutter, capped=False)
                parts = leaves(cubes, 0, a.d)
                for p in parts:
                    measure(ctx, p, a.B, True)
                serial = prep + cubing
                # "over": a run stopped at the limit, so the figure is a lower bound
                fig = lambda x: ("over %.2f" if ctx.capped else "%.2f") % x
                t = [fig(serial + schedule(parts, k, 0)[0]) for k in KS]
                r = [schedule(parts, k, a.B) for k in KS]
                times = [p.time for p in parts]
                print(",".join([name, config, "", "%.2f" % prep, "%.2f" % cubing, str(len(parts)),
                                fig(sum(times)), fig(max(times))] + t
                               + [str(a.B), str(r[0][2]), str(r[0][3]), fig(r[0][1])]
                               + [fig(serial + x[0]) for x in r]), flush=True)
    finally:
        shutil.rmtree(tmp)


main()
