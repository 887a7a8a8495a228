/*
 * Decides one formula by cutting it into a tree of cubes and running a solver process on each open
 * part, optionally beside a run on the uncut formula. The Conquer record holds the tree, the queue
 * of open nodes, the combined proof and the way the run ended; PartRunner and PartJob hold what
 * the processes need. A round starts parts from the queue, reaps those that ended or ran over
 * budget, and feeds each result to conquer_take, which settles, cuts again or drops the node.
 * Refutations climb the tree until the root is settled, while one accepted model ends the run at
 * once. conquer_finish then closes the proof, maps and checks it where asked, and prints the
 * answer, so it must run before the runner's files are closed.
 */
#include "conquer.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "drat_check.h"
#include "portfolio.h"

namespace {

bool write_file(const std::string &path, const std::string &text) {
    FILE *out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // fclose comes first in the test so that the file is closed even after a short write. Its
    // result counts too, because buffered data may fail to reach the disk only then.
    return std::fclose(out) == 0 && ok;
}

// The whole file, or an empty string when it cannot be read.
std::string read_file(const std::string &path) {
    // An empty file and an unreadable one look the same to the caller; conquer_take and take_uncut
    // treat an empty proof as no proof.
    std::string text;
    FILE *in = std::fopen(path.c_str(), "rb");
    if (!in) return text;
    char buf[1 << 16];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, in)) > 0)
        text.append(buf, got);
    std::fclose(in);
    return text;
}

bool parse_seconds(const char *text, double lo, double hi, double *value) {
    char *end = nullptr;
    *value = std::strtod(text, &end);
    // The whole text must be a number: "5s" stops at the s and is refused, and so is an empty
    // text, where end stays at the start. A NaN fails both comparisons, and infinity is above the
    // limits used here.
    return end != text && *end == '\0' && *value >= lo && *value <= hi;
}

bool parse_count(const char *text, int lo, int hi, int *value) {
    char *end = nullptr;
    errno = 0;
    long n = std::strtol(text, &end, 10);
    *value = static_cast<int>(n);
    // The range is tested on the long, not on the narrowed int, so a number too large for an int
    // cannot wrap into range. errno catches what does not even fit a long. *value is written even
    // when the answer is false.
    return errno == 0 && end != text && *end == '\0' && n >= lo && n <= hi;
}

// Adds the negation of the node's cube to the proof and, when that settles
// its parent too (both children settled), the parent's, up the tree; the
// children's clauses are deleted once the parent's stands. The root settled
// is the formula refuted.
void settle(Conquer *c, int node) {
    // Each turn settles one node and moves to its parent, stopping at the first parent with an
    // unsettled child. A part that failed is never marked, so its ancestors stay unsettled and the
    // tree cannot claim a refutation without it.
    for (;;) {
        c->settled[static_cast<size_t>(node)] = 1;
        const CubeNode &n = c->tree.nodes[static_cast<size_t>(node)];
        if (c->keepProof) {
            // The parent's clause must be added while its children's still stand, since it follows
            // from them. With a parent cube of 3 cut on 5, the clauses (-3 -5) and (-3 5) together
            // give (-3); only then can the two be deleted.
            proof_refute_cube(&c->proof, n.cube);
            if (n.state == CubeState::Split)
                for (int child : n.child)
                    proof_forget_cube(&c->proof, c->tree.nodes[static_cast<size_t>(child)].cube);
        }
        if (n.parent < 0) {
            c->end = ConquerEnd::Unsat;
            return;
        }
        const CubeNode &p = c->tree.nodes[static_cast<size_t>(n.parent)];
        if (!c->settled[static_cast<size_t>(p.child[0])] ||
            !c->settled[static_cast<size_t>(p.child[1])])
            return;
        node = n.parent;
    }
}

} // namespace

// ---- Options ----

CubeOptionRead read_cube_option(int argc, char **argv, int *i, CubeOptions *o,
                                std::string *error) {
    // Returns NotCubeOption with *i untouched when the argument belongs to someone else. Otherwise
    // *i is left on the last argument used, the value where there is one. *error must be empty on
    // entry, because the final result is read from whether it still is.
    const std::string a = argv[*i];
    const bool hasValue = *i + 1 < argc;
    const char *v = hasValue ? argv[*i + 1] : "";
    double seconds = 0;
    if (a == "--cube") {
        o->conquer = true;
        return CubeOptionRead::Taken;
    }
    if (a != "--cubes-out" && a != "--cube-depth" && a != "--cube-easy" &&
        a != "--cube-min-shrink" && a != "--part-budget" && a != "--uncut-budget" &&
        a != "--jobs" && a != "--proof-out")
        return CubeOptionRead::NotCubeOption;
    // Moved before the test for a missing value, so *i then stands at argc.
    ++*i;
    if (!hasValue) {
        *error = a + " takes a value";
        return CubeOptionRead::Bad;
    }
    if (a == "--cubes-out" || a == "--proof-out") {
        if (!*v) {
            *error = a + " takes a path";
            return CubeOptionRead::Bad;
        }
        (a == "--cubes-out" ? o->cubesOut : o->proofOut) = v;
    } else if (a == "--cube-depth") {
        if (!parse_count(v, 0, 30, &o->limits.depth)) *error = "--cube-depth takes 0 to 30";
        // Remembers that a depth was named, so that default_depth leaves it alone even when it is
        // 0.
        o->depthGiven = true;
    } else if (a == "--cube-easy") {
        if (!parse_count(v, 0, 1 << 30, &o->limits.easyFreeVars))
            *error = "--cube-easy takes a count of variables";
    } else if (a == "--cube-min-shrink") {
        if (!parse_seconds(v, 0, 1e9, &o->limits.minShrink))
            *error = "--cube-min-shrink takes a weight (0: always cut)";
    } else if (a == "--uncut-budget") {
        if (!parse_count(v, 0, 1 << 20, &o->uncutBudget))
            *error = "--uncut-budget takes whole seconds (0: none)";
    } else if (a == "--jobs") {
        if (!parse_count(v, 1, 1000, &o->jobs)) *error = "--jobs takes a count from 1 to 1000";
    } else if (!parse_seconds(v, 0, 1e7, &seconds)) {
        *error = "--part-budget takes seconds (0: none)";
    } else {
        // The value goes through a local first, so a refused budget leaves the option as it was.
        o->partBudget = seconds;
    }
    return error->empty() ? CubeOptionRead::Taken : CubeOptionRead::Bad;
}

// ---- Running parts ----

int part_config(const PortfolioOptions &o) {
    // One configuration serves all parts, the first named one if there is any. The default name
    // must stay in the solver table, because the result is used as an index without a test for -1.
    return o.named.empty() ? find_config("crandelvox-s0") : o.named[0];
}

PartRunner runner_settings(const PortfolioOptions &o) {
    PartRunner r;
    r.paths = o.race.paths;
    r.config = part_config(o);
    r.solverLimitSeconds = o.race.solverLimitSeconds;
    r.graceSeconds = o.race.graceSeconds;
    // Keeping a proof needs the parts' proofs just as checking one does, so either request turns
    // them on.
    r.proofs = o.race.checkProofs || !o.cube.proofOut.empty();
    return r;
}

bool runner_open(PartRunner *r, const CnfFormula &f, const std::string &tmpdir,
                 std::string *error) {
    // Only a pointer is kept, so the formula must outlive the runner.
    r->f = &f;
    r->dir = tmpdir;
    r->combinedFd = open_unnamed_file(tmpdir, true, error);
    if (r->combinedFd < 0) return false;
    const std::string cnf = format_cnf(f);
    // The clauses are formatted once and shared by all parts. The header line is cut off because
    // part_start writes its own, with a clause count that depends on the cube.
    r->body = cnf.substr(cnf.find('\n') + 1);
    return true;
}

void runner_close(PartRunner *r) {
    // Without a second holder, closing this descriptor frees the combined proof's unnamed file, so
    // whatever reads that proof must be done by now. Setting it to -1 makes another call harmless.
    if (r->combinedFd >= 0) close(r->combinedFd);
    r->combinedFd = -1;
}

namespace {

// Closes a part's files, which frees them.
void part_files_close(PartJob *job) {
    for (int *fd : {&job->fileFd, &job->proofFd})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
}

} // namespace

// Writes the part's own formula file, makes a proof file when proofs are wanted, and starts the
// solver on them. Each failure closes the files made so far, so on false the job owns nothing. On
// true, the job's files and child stay open until part_result collects them.
bool part_start(PartRunner *r, int node, const std::vector<int> &cube, PartBudget budget,
                PartJob *job, std::string *error) {
    job->node = node;
    job->budget = budget.wall;
    job->fileFd = open_unnamed_file(r->dir, true, error);
    if (job->fileFd < 0) return false;
    job->file = fd_path(job->fileFd);
    // Each literal of the cube becomes a unit clause after the shared body, so the header counts
    // them as well. A formula of 100 clauses with the cube 4 -7 is announced as 101 plus 1, that
    // is 102 clauses, ending in "4 0" and "-7 0".
    std::string text = "p cnf " + std::to_string(r->f->varsNum) + " " +
                       std::to_string(clause_count(*r->f) + static_cast<int>(cube.size())) + "\n";
    text += r->body;
    for (int lit : cube)
        text += std::to_string(lit) + " 0\n";
    if (!write_file(job->file, text)) {
        *error = "cannot write a part's formula in " + r->dir;
        part_files_close(job);
        return false;
    }
    if (r->proofs) {
        job->proofFd = open_unnamed_file(r->dir, true, error);
        if (job->proofFd < 0) {
            part_files_close(job);
            return false;
        }
        job->proofPath = fd_path(job->proofFd);
    }
    int limit = r->solverLimitSeconds;
    // The tighter of the two limits is handed to the solver, where 0 or less means none: a general
    // limit of 300 with a budget of 60 gives 60, and so does no general limit. The wall budget is
    // not passed on; parts_reap enforces it.
    if (budget.cpu > 0 && (limit <= 0 || budget.cpu < limit)) limit = budget.cpu;
    std::vector<std::string> argv =
        config_argv(solver_configs()[static_cast<size_t>(r->config)], r->paths, job->file, limit,
                    job->proofPath);
    // Both descriptors are close-on-exec and must be named here, or the paths under /proc/self/fd
    // would lead nowhere in the solver. Without a proof file the second is passed over.
    if (child_exec(&job->child, argv, {job->fileFd, job->proofFd}, error)) return true;
    part_files_close(job);
    return false;
}

// Turns an ended and reaped child into a result, then frees its output and files. It can be called
// once per job, since the proof and output are gone afterwards. The cube's units only add
// constraints, which is why the model can be judged on the uncut formula.
PartResult part_result(PartRunner *r, PartJob *job) {
    PartResult res;
    res.node = job->node;
    res.overBudget = job->overBudget;
    res.cpuSeconds = job->child.cpuSeconds;
    res.wallSeconds = job->child.wallSeconds;
    SolverAnswer answer;
    // A model of the part is a model of the formula: it is judged against the formula.
    if (!judge_solver_output(*r->f, child_output(job->child), job->child.exitStatus, &answer,
                             &res.problem)) {
        // Unusable output from a solver stopped here is expected, so it stays trusted and
        // conquer_take can cut the part again. From a solver that ended by itself it is a failure,
        // reported with the start of its error output.
        res.trusted = job->overBudget; // a solver stopped at the budget may say anything
        if (!res.trusted) {
            std::string err = child_error_start(job->child);
            if (!err.empty()) res.problem += " (stderr: " + err + ")";
        }
    } else {
        res.verdict = answer.verdict;
        res.model = std::move(answer.model);
    }
    // Read before the files are closed below, because the unnamed file disappears with its last
    // descriptor.
    if (res.verdict == Verdict::Unsat && r->proofs) res.proof = read_file(job->proofPath);
    child_close(&job->child);
    part_files_close(job);
    return res;
}

// Ends the parts still running when the run is over. Their results are built merely to close the
// files and to count the processor time; an answer among them is dropped.
double parts_stop(PartRunner *r, std::vector<std::unique_ptr<PartJob>> &jobs) {
    std::vector<Child *> running;
    for (auto &job : jobs)
        running.push_back(&job->child);
    children_stop(running, r->graceSeconds);
    double cpu = 0;
    for (auto &job : jobs)
        cpu += part_result(r, job.get()).cpuSeconds;
    jobs.clear();
    return cpu;
}

std::vector<PartResult> parts_reap(PartRunner *r, std::vector<std::unique_ptr<PartJob>> &jobs) {
    std::vector<PartResult> results;
    // Taken once before the loop, so the time spent stopping one part is not held against the
    // parts looked at after it.
    const double now = now_seconds();
    for (size_t i = 0; i < jobs.size();) {
        PartJob &job = *jobs[i];
        bool ended = child_try_reap(&job.child);
        // A part that has ended is not tested against its budget, however late it is noticed.
        // Stopping one can take up to the grace period, and children_stop has reaped it on return,
        // so its result is collected like the others. An answer written just before the stop still
        // counts.
        if (!ended && job.budget > 0 && now - job.child.startedAt > job.budget) {
            job.overBudget = true;
            std::vector<Child *> one = {&job.child};
            children_stop(one, r->graceSeconds);
            ended = true;
        }
        if (!ended) {
            ++i;
            continue;
        }
        results.push_back(part_result(r, &job));
        // i stays where it is, because the next job has moved into this place.
        jobs.erase(jobs.begin() + static_cast<long>(i));
    }
    return results;
}

// ---- The queue and the tree ----

namespace {

// After a cut below `at`: its new parts are queued, its refuted leaves settled.
void after_cut(Conquer *c, int at) {
    // The tree may have grown, and both arrays are indexed by node. Resizing keeps the marks of
    // older nodes and starts the new ones at 0.
    c->settled.resize(c->tree.nodes.size(), 0);
    c->noBudget.resize(c->tree.nodes.size(), 0);
    std::vector<int> parts, stack = {at};
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        const CubeNode &node = c->tree.nodes[static_cast<size_t>(n)];
        if (node.state == CubeState::Part) parts.push_back(n);
        // Cutting it again would find what this cut found: nothing.
        if (node.state == CubeState::Part && node.uncuttable) c->noBudget[static_cast<size_t>(n)] = 1;
        // Settling inside the walk may close parents further up, and even the whole tree, when the
        // last open sibling turns out to be refuted.
        if (node.state == CubeState::Refuted) {
            ++c->refutedByCuber;
            settle(c, n);
        }
        if (node.state == CubeState::Split) {
            // The second child is pushed first so that the first is visited first, which gives the
            // parts in tree order.
            stack.push_back(node.child[1]);
            stack.push_back(node.child[0]);
        }
    }
    // Parts found as 3, 5, 6 are appended as 6, 5, 3, so 3 is taken next. After a later cut, the
    // new parts therefore run before the older ones still waiting.
    c->parts += static_cast<int>(parts.size());
    // The back runs next: the parts in tree order.
    c->open.insert(c->open.end(), parts.rbegin(), parts.rend());
}

std::string seconds_text(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f s", s);
    return buf;
}

// This process's processor seconds: the cuber's cost on a loaded machine.
double own_cpu_seconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

} // namespace

void conquer_begin(Conquer *c) {
    // A start time set earlier by conquer_setup is kept, so that the elapsed time includes the
    // simplification.
    if (c->startedAt == 0) c->startedAt = now_seconds();
    c->nextProgress = now_seconds() + c->options.progressSeconds;
    c->tree = cube_root();
    const double cpu = own_cpu_seconds();
    // The cut may leave the root whole, split it or refute it. In the last case after_cut settles
    // the root, and the run is over before a process starts.
    cut_cubes(*c->f, c->options.limits, 0, &c->tree);
    c->cubingSeconds = own_cpu_seconds() - cpu;
    after_cut(c, 0);
    report("", "cut into " + std::to_string(c->parts) + " parts, " +
                   std::to_string(c->refutedByCuber) + " refuted by propagation, depth " +
                   std::to_string(c->options.limits.depth) + ", cubing " +
                   seconds_text(c->cubingSeconds));
    // When the root could not be cut it is already queued as a part, and a second run on the same
    // formula would be wasted. Pushed last, node 0 leaves the queue first. From then on, uncutRuns
    // tells a result for node 0 from that of an ordinary part.
    if (c->tree.nodes[0].state == CubeState::Split && c->options.uncutBudget > 0 &&
        c->end == ConquerEnd::Running) {
        c->uncutRuns = true;
        c->open.push_back(0);
        report("", "the uncut formula runs first, for at most " +
                       std::to_string(c->options.uncutBudget) +
                       " s of processor time, the parts beside it");
    }
}

namespace {

// The uncut formula's run ended: its answer ends the run, its proof (the
// formula's own) replaces what the parts' proofs have added so far.
void take_uncut(Conquer *c, PartResult res) {
    // Unlike a lost part, an uncut run without an answer costs the tree nothing, so it is not
    // counted as failed and its node is not queued again.
    c->uncutCpu += res.cpuSeconds;
    if (res.verdict == Verdict::Unsat) {
        report("", "the uncut formula UNSATISFIABLE, cpu " + seconds_text(res.cpuSeconds) +
                       ", wall " + seconds_text(res.wallSeconds));
        // Without a proof the answer could not be backed up, while the parts may still build a
        // complete one, so the run goes on.
        if (c->keepProof && res.proof.empty()) {
            report("", "the uncut formula's answer ignored: it came without a proof");
            return;
        }
        if (c->keepProof) {
            std::string problem;
            // Buffered text must leave the stream before the file is cut to length 0, or parts of
            // the old proof could reach the file later. The counters and the broken mark described
            // the discarded text, so they start afresh too.
            std::fflush(c->proof.out);
            if (ftruncate(fileno(c->proof.out), 0) != 0) c->proof.failed = true;
            std::rewind(c->proof.out);
            c->proof.additions = c->proof.deletions = 0;
            c->proofBroken = false;
            // The cube is empty because this run had no assumptions, so its proof stands by itself
            // and the tree is not settled.
            if (!append_part_proof(&c->proof, res.proof, {}, &problem)) {
                c->proofBroken = true;
                report("", "the uncut formula's proof cannot be used (" + problem + ")");
            }
        }
        c->end = ConquerEnd::Unsat;
        return;
    }
    if (!res.trusted) {
        report("", "the uncut formula's run ignored: " + res.problem);
        return;
    }
    report("", "the uncut formula has no answer after " + seconds_text(res.wallSeconds) +
                   ": the parts go on");
}

} // namespace

// Accounts for one finished run and moves the tree on. A part that is refuted settles its node,
// one past its budget is cut again, and one that failed is dropped for good, after which the tree
// alone can no longer prove the formula unsatisfiable. A model ends the run whichever run it came
// from.
void conquer_take(Conquer *c, PartResult res) {
    const bool uncut = res.node == 0 && c->uncutRuns;
    // A model of the uncut formula goes the common way below; its other results touch neither the
    // tree nor the count of failures.
    if (uncut && res.verdict != Verdict::Sat) {
        if (c->end == ConquerEnd::Running) {
            take_uncut(c, std::move(res));
        } else {
            c->uncutCpu += res.cpuSeconds;
        }
        return;
    }
    (uncut ? c->uncutCpu : c->partsCpu) += res.cpuSeconds;
    if (!uncut) c->longestPart = std::max(c->longestPart, res.cpuSeconds);
    const std::string name =
        uncut ? std::string("the uncut formula") : "part " + std::to_string(res.node);
    // Results that arrive after the end add their processor time above but cannot change the
    // answer.
    if (c->end != ConquerEnd::Running) return;
    if (!res.trusted) {
        ++c->failed;
        report("", name + " ignored: " + res.problem);
        return;
    }
    const CubeNode &node = c->tree.nodes[static_cast<size_t>(res.node)];
    if (res.verdict == Verdict::Sat) {
        // Checked here again: a model from another rank has not been seen on this one.
        SolverAnswer a{Verdict::Sat, std::move(res.model)}, checked;
        std::string problem;
        // The model is written out as solver output and judged like any other; what is kept is the
        // checked copy, not the one received.
        if (!judge_solver_output(*c->f, answer_text(a), 10, &checked, &problem)) {
            ++c->failed;
            report("", name + " model rejected: " + problem);
            return;
        }
        report("", name + " SATISFIABLE after " + seconds_text(res.wallSeconds) + ", cpu " +
                       seconds_text(res.cpuSeconds));
        c->answer = std::move(checked);
        c->end = ConquerEnd::Sat;
        return;
    }
    if (res.verdict == Verdict::Unsat) {
        ++c->partsDone;
        report("", name + " UNSATISFIABLE, cpu " + seconds_text(res.cpuSeconds) + ", wall " +
                       seconds_text(res.wallSeconds));
        c->tree.nodes[static_cast<size_t>(res.node)].state = CubeState::Unsat;
        if (c->keepProof) {
            // This text stays in place when no proof came. A bad proof does not stop the run: the
            // node is settled all the same, the first such case is reported, and conquer_finish
            // decides what the answer is worth.
            std::string problem = "no proof";
            if (!res.proof.empty()) append_part_proof(&c->proof, res.proof, node.cube, &problem);
            if (!problem.empty() && !c->proofBroken) {
                c->proofBroken = true;
                report("", name + ": its proof cannot be used (" + problem + ")");
            }
        }
        settle(c, res.node);
        return;
    }
    if (res.overBudget && !c->noBudget[static_cast<size_t>(res.node)]) {
        ++c->resplits;
        const size_t before = c->tree.nodes.size();
        // A copy is changed, so the limits of the first cut stay as they are for later use.
        CubeLimits again = c->options.limits;
        again.depth = c->options.resplitDepth;
        cut_cubes(*c->f, again, res.node, &c->tree);
        // Still a part means that the cut found nothing. Without the mark the node would get the
        // same budget, run over it and come back here without end.
        if (c->tree.nodes[static_cast<size_t>(res.node)].state == CubeState::Part) {
            c->noBudget[static_cast<size_t>(res.node)] = 1;
            c->open.push_back(res.node);
            report("", name + " past its budget after " + seconds_text(res.wallSeconds) +
                           ", no variable left to cut on: it runs again without one");
            return;
        }
        // Out of 8 parts, one cut into 4 leaves 7, and after_cut raises that to 11. Refuted leaves
        // are counted separately.
        --c->parts; // it is a part no more: its own parts count instead
        after_cut(c, res.node);
        report("", name + " past its budget after " + seconds_text(res.wallSeconds) +
                       ", cut into " + std::to_string((c->tree.nodes.size() - before)) +
                       " nodes");
        return;
    }
    ++c->failed;
    report("", name + " ended without an answer after " + seconds_text(res.wallSeconds));
}

bool conquer_next(Conquer *c, int *node, PartBudget *budget) {
    // Nothing more is handed out once the run has ended, even if nodes are still waiting.
    if (c->open.empty() || c->end != ConquerEnd::Running) return false;
    *node = c->open.back();
    c->open.pop_back();
    *budget = {};
    // The uncut run gets a processor time limit for the solver itself, an ordinary part a wall
    // time budget watched by parts_reap, and a part that cannot be cut gets neither.
    if (*node == 0 && c->uncutRuns)
        budget->cpu = c->options.uncutBudget;
    else if (!c->noBudget[static_cast<size_t>(*node)])
        budget->wall = c->options.partBudget;
    return true;
}

void conquer_check_exhausted(Conquer *c, int running) {
    // With nothing waiting or running and the root unsettled, some part was lost, so no answer can
    // come any more. This must be asked after the results are taken, since they may queue new
    // parts.
    if (c->end == ConquerEnd::Running && c->open.empty() && running == 0)
        c->end = ConquerEnd::NoAnswer;
}

void conquer_tick(Conquer *c, const std::vector<RunningPart> &running) {
    const double now = now_seconds();
    // The deadline is tested on each call, before the progress interval can return early. 0 means
    // no deadline.
    if (c->deadline > 0 && now >= c->deadline) {
        c->end = ConquerEnd::Limit;
        return;
    }
    if (now < c->nextProgress) return;
    c->nextProgress = now + c->options.progressSeconds;
    std::fprintf(stderr,
                 "c cubes progress: %d of %d parts done, %d open, %d running, %d refuted by the "
                 "cuber, %d cut again, elapsed %.1f s",
                 c->partsDone, c->parts, static_cast<int>(c->open.size()),
                 static_cast<int>(running.size()), c->refutedByCuber, c->resplits,
                 now - c->startedAt);
    const RunningPart *slowest = nullptr;
    for (const RunningPart &p : running)
        if (!slowest || p.since < slowest->since) slowest = &p;
    if (slowest)
        std::fprintf(stderr, ", slowest running part %d at %.1f s", slowest->node,
                     now - slowest->since);
    std::fprintf(stderr, "\n");
}

namespace {

// The combined proof's last steps, in a forked child so that a signal or the
// time limit still stops everything: with a mapping, the proof at `path`
// (over satprep's output) is mapped back and put after satprep's own, and
// the whole kept in `keepIn` when given; with `check`, it is checked against
// the input. True when every step asked for succeeded; `signal` is set when
// one came, `summary` says what the check found or what failed.
bool finish_combined_proof(const Conquer &c, const std::string &path, const std::string &keepIn,
                           bool check, double deadline, double grace, int *signal,
                           std::string *summary) {
    // Everything captured by reference is read in the forked copy, so the child's changes do not
    // reach this process. What comes back is its output, one line of text, and its exit status.
    Child worker;
    std::string error;
    auto work = [&c, &path, &keepIn, check](int outFd) {
        std::string proof, line;
        bool ok = true;
        if (c.mapping.original) {
            const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ok = fd >= 0 && combined_proof(c.mapping, fd, &proof, &line);
            if (fd < 0) line = "cannot read the parts' proof";
            // Written before the check, so the file exists even if the check then fails. Without a
            // mapping nothing is written here, as the parts' proof already went to its final
            // place.
            if (ok && !keepIn.empty() && !write_file(keepIn, proof)) {
                ok = false;
                line = "cannot write " + keepIn;
            }
        } else {
            proof = read_file(path);
        }
        if (ok && check) {
            // A mapped proof speaks of the input and must be checked against it; an unmapped one
            // is checked against the formula that was cut.
            DratResult r = check_drat(c.mapping.original ? *c.mapping.original : *c.f, proof,
                                      DratMode::Backward);
            line = drat_summary(r);
            ok = r.verified;
        }
        return write(outFd, line.data(), line.size()) < 0 ? 2 : ok ? 0 : 1;
    };
    if (!child_fork(&worker, work, &error)) {
        *summary = error;
        return false;
    }
    // The child is polled at least four times a second; its end may cut the wait short through
    // SIGCHLD.
    for (;;) {
        if (child_try_reap(&worker)) break;
        if (deadline > 0 && now_seconds() >= deadline) {
            *summary = "time limit reached while checking";
            break;
        }
        if (int sig = pause_for_signals(0.25); sig != 0) {
            *signal = sig;
            break;
        }
    }
    // Left early, the loop leaves a child to be stopped and reaped, and its output is not used.
    // The reason is already in *summary or *signal.
    if (worker.pid > 0) {
        std::vector<Child *> one = {&worker};
        children_stop(one, grace);
        child_close(&worker);
        return false;
    }
    *summary = child_output(worker);
    child_close(&worker);
    return worker.exitStatus == 0;
}

// With a mapping, the winning part's model becomes one of the input with
// satprep; false after saying why when it does not.
bool extend_winner(Conquer *c) {
    if (!c->mapping.original) return true;
    SolverAnswer extended;
    std::string problem;
    if (!extend_model(*c->mapping.original, c->mapping.satprep, *c->prep, c->answer, &extended,
                      &problem)) {
        report("", "the winning part's model does not extend to the input formula: " + problem);
        return false;
    }
    c->answer = std::move(extended);
    return true;
}

} // namespace

int conquer_finish(Conquer *c, const PortfolioOptions &o, const std::string &proofPath,
                   int signal, double cpuSeconds, int processes) {
    // The stream must be closed before the proof is read again below, as its last text may still
    // be buffered. Closing also brings out late write errors. An unnamed file survives this
    // because the runner still holds its own descriptor.
    if (c->proof.out) {
        if (std::fclose(c->proof.out) != 0) c->proof.failed = true;
        c->proof.out = nullptr;
        if (c->proof.failed && !c->proofBroken) {
            c->proofBroken = true;
            report("", "the combined proof could not be written to " + proofPath);
        }
    }
    char line[240];
    std::snprintf(line, sizeof line,
                  "cubes: %d parts, cubing %.2f s, parts CPU total %.2f s, longest part %.2f s",
                  c->parts, c->cubingSeconds, c->partsCpu, c->longestPart);
    std::string summary = line;
    if (c->uncutRuns) {
        std::snprintf(line, sizeof line, ", uncut %.2f s", c->uncutCpu);
        summary += line;
    }
    if (c->prep) {
        std::snprintf(line, sizeof line, ", satprep %.2f s", c->prepCpu);
        summary += line;
    }
    report("", summary);
    RaceOutcome out;
    out.cpuSeconds = cpuSeconds;
    out.processes = processes;
    out.winner = part_config(o);
    out.seconds = now_seconds() - c->startedAt;
    out.signal = signal;
    const bool mapped = c->mapping.original != nullptr;
    switch (c->end) {
    case ConquerEnd::Sat:
        // A model of the simplified formula is no answer to the input, so one that does not extend
        // ends the run as exhausted. extend_winner replaces c->answer, hence the copy after it.
        out.end = extend_winner(c) ? RaceEnd::Answer : RaceEnd::Exhausted;
        out.answer = c->answer;
        break;
    case ConquerEnd::Unsat:
        out.end = RaceEnd::Answer;
        out.answer.verdict = Verdict::Unsat;
        if (c->keepProof && !c->proofBroken)
            report("", "combined proof: " + std::to_string(c->proof.additions) + " additions, " +
                           std::to_string(c->proof.deletions) + " deletions" +
                           (mapped ? ", after satprep's proof and mapped back to the input" : "") +
                           (o.cube.proofOut.empty() ? "" : ", kept in " + o.cube.proofOut));
        // Work remains when the proof is to be checked, or when it is merely to be kept but still
        // has to be mapped back. This first text is what gets reported if a part's proof was
        // unusable and the worker is never started.
        if (o.race.checkProofs || (mapped && c->keepProof && !c->proofBroken)) {
            std::string summary = "a part's proof is missing or malformed";
            if (!c->proofBroken &&
                finish_combined_proof(*c, proofPath, mapped ? o.cube.proofOut : "",
                                      o.race.checkProofs, c->deadline, o.race.graceSeconds,
                                      &out.signal, &summary)) {
                out.proofChecked = o.race.checkProofs;
            } else if (out.signal != 0) {
                // A signal during the last step outranks the answer, which is then not reported as
                // found.
                out.end = RaceEnd::Signal;
            } else if (o.race.checkProofs) {
                // With checking asked for, an unsatisfiable answer is withdrawn unless its proof
                // passed; running out of time counts as not passed. Without checking, a failed
                // mapping costs the kept proof but not the answer.
                report("", "combined proof rejected, UNSATISFIABLE not trusted: " + summary);
                out.end = RaceEnd::Exhausted;
            } else {
                report("", "the combined proof could not be mapped back: " + summary);
            }
        }
        break;
    case ConquerEnd::Limit:
        out.end = RaceEnd::Limit;
        break;
    case ConquerEnd::Signal:
        out.end = RaceEnd::Signal;
        break;
    default:
        out.end = RaceEnd::Exhausted;
        break;
    }
    if (out.end == RaceEnd::Exhausted && processes == 0) out.processes = 1; // not a start failure
    return finish(out, o.race, now_seconds() - c->startedAt,
                  mapped ? " on cubes of satprep's output" : " on cubes");
}

// ---- satfolio --cube on one host ----

void default_depth(CubeOptions *o, int workers) {
    // Picks the smallest depth with at least eight leaves per worker in a full tree: 4 workers
    // need 32 leaves, so depth 5, and 6 workers need 48, so depth 6. The cap of 30 also keeps the
    // shift within an int.
    if (o->depthGiven) return;
    o->limits.depth = 0;
    while ((1 << o->limits.depth) < 8 * workers && o->limits.depth < 30)
        ++o->limits.depth;
}

namespace {

// The formula of FILE, read as the race reads it, for both entry points;
// false after saying why.
bool read_formula(const PortfolioOptions &o, CnfFormula *f) {
    std::string text, error;
    if (!read_input(o.file, f, &text, &error)) {
        std::fprintf(stderr, "satfolio: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool write_cubes(const Conquer &c, const std::string &path) {
    if (write_file(path, inccnf_text(*c.f, c.tree))) return true;
    std::fprintf(stderr, "satfolio: cannot write %s\n", path.c_str());
    return false;
}

} // namespace

int run_cube_only(const PortfolioOptions &o) {
    CnfFormula f;
    if (!read_formula(o, &f)) return 1;
    Conquer c;
    c.f = &f;
    c.options = o.cube;
    // conquer_begin would otherwise queue the root again and announce a run that never happens.
    c.options.uncutBudget = 0; // nothing runs
    default_depth(&c.options, o.cube.jobs);
    conquer_begin(&c);
    return write_cubes(c, o.cube.cubesOut) ? 0 : 1;
}

std::vector<RunningPart> running_parts(const std::vector<std::unique_ptr<PartJob>> &jobs) {
    std::vector<RunningPart> running;
    for (const auto &job : jobs)
        running.push_back({job->node, job->child.startedAt});
    return running;
}

bool conquer_setup(Conquer *c, const PortfolioOptions &o, const CnfFormula &f, const CubePrep &prep,
                   double started, int workers, const PartRunner &runner, std::string *proofPath) {
    c->f = &f;
    c->options = o.cube;
    c->startedAt = started;
    // The deadline counts from the start of the whole run, so time spent on simplification is
    // already used up.
    c->deadline = o.race.limitSeconds > 0 ? started + o.race.limitSeconds : 0;
    default_depth(&c->options, workers);
    c->keepProof = runner.proofs;
    if (prep.files) {
        c->prep = prep.files;
        c->prepCpu = prep.outcome.cpuSeconds;
        // A mapping is set just when the parts work on satprep's output; its original pointer is
        // what the later steps test.
        c->mapping = {prep.original, o.satprep, prep.files->map, prep.files->proof,
                      prep.files->dir};
    }
    // Mapped back, the proof is kept only once it is of the input.
    *proofPath =
        o.cube.proofOut.empty() || prep.files ? fd_path(runner.combinedFd) : o.cube.proofOut;
    if (!c->keepProof || (c->proof.out = std::fopen(proofPath->c_str(), "wb"))) return true;
    std::fprintf(stderr, "satfolio: cannot write %s\n", proofPath->c_str());
    return false;
}

void cube_simplify(PortfolioOptions &o, const CnfFormula &f, std::string *text, double started,
                   PrepFiles *files, PrepOutcome *prep) {
    std::string error;
    const bool given = input_memfd(*text, &o.race.childFile, &error);
    // The child reads its own copy by now, so the text's memory is released before the solvers
    // need it.
    text->clear();
    text->shrink_to_fit();
    if (!given) {
        *prep = PrepOutcome{};
        prep->problem = error;
    } else {
        // satprep writes a proof whenever the parts do, so that theirs can follow it.
        RaceSettings s = o.race;
        s.checkProofs = o.race.checkProofs || !o.cube.proofOut.empty();
        const int limit = o.race.limitSeconds;
        run_satprep(f, o.satprep, s, limit > 0 ? started + limit : 0,
                    limit > 0 ? std::max(1, limit / 10) : 0, files, prep);
    }
    if (prep->end == PrepEnd::Failed)
        report("", "satprep failed, conquering the original formula: " + prep->problem);
}

int prep_answer(const PortfolioOptions &o, const PrepOutcome &prep, const PrepFiles &files,
                double started) {
    RaceOutcome out;
    // Whatever is neither decided nor at the limit is reported as a signal, so the caller must
    // deal with failed and simplified outcomes first, as run_conquer does.
    out.end = prep.end == PrepEnd::Decided ? RaceEnd::Answer
              : prep.end == PrepEnd::Limit ? RaceEnd::Limit
                                           : RaceEnd::Signal;
    out.answer = prep.answer;
    out.seconds = prep.seconds;
    out.proofChecked = prep.proofChecked;
    out.signal = prep.signal;
    out.cpuSeconds = prep.cpuSeconds;
    out.processes = 1;
    // A proof that cannot be kept is reported but does not change the answer.
    if (out.end == RaceEnd::Answer && out.answer.verdict == Verdict::Unsat &&
        !o.cube.proofOut.empty() && !write_file(o.cube.proofOut, read_file(files.proof)))
        report("", "satprep's proof could not be kept in " + o.cube.proofOut);
    return finish(out, o.race, now_seconds() - started, "");
}

namespace {

// Conquers `f` with parts on this host until an answer, the deadline or a
// signal, and prints the answer. The exit status.
int conquer_here(PortfolioOptions &o, const CnfFormula &f, const CubePrep &prep, double started) {
    PartRunner runner = runner_settings(o);
    std::string error, proofPath;
    if (!runner_open(&runner, f, o.race.proofDir, &error)) {
        std::fprintf(stderr, "satfolio: %s\n", error.c_str());
        return 1;
    }
    Conquer c;
    if (!conquer_setup(&c, o, f, prep, started, o.cube.jobs, runner, &proofPath)) {
        runner_close(&runner);
        return 1;
    }
    const int slots = o.cube.jobs;
    report("", "conquering with " + std::string(solver_configs()[static_cast<size_t>(runner.config)].name) +
                   ", " + std::to_string(slots) + " parts at once" +
                   (o.cube.partBudget > 0 ? ", budget " + seconds_text(o.cube.partBudget) : ""));
    conquer_begin(&c);
    // Ending the run here keeps the loop below from starting a part, yet conquer_finish still
    // gives the report and exit status.
    if (!o.cube.cubesOut.empty() && !write_cubes(c, o.cube.cubesOut)) c.end = ConquerEnd::NoAnswer;

    std::vector<std::unique_ptr<PartJob>> jobs;
    double cpu = prep.outcome.cpuSeconds;
    int processes = prep.files ? 1 : 0, signal = 0;
    for (;;) {
        int node = 0;
        PartBudget budget;
        // Fills the free slots. A part that cannot be started has already left the queue and is
        // lost, so the loop turns to the next node instead of trying it again.
        while (static_cast<int>(jobs.size()) < slots && conquer_next(&c, &node, &budget)) {
            auto job = std::make_unique<PartJob>();
            if (!part_start(&runner, node, c.tree.nodes[static_cast<size_t>(node)].cube, budget,
                            job.get(), &error)) {
                ++c.failed;
                report("", "part " + std::to_string(node) + " not started: " + error);
                continue;
            }
            ++processes;
            jobs.push_back(std::move(job));
        }
        // Taking results may end the run or queue new parts; the test for exhaustion has to follow
        // it, and the new parts start in the next round.
        for (PartResult &res : parts_reap(&runner, jobs)) {
            cpu += res.cpuSeconds;
            conquer_take(&c, std::move(res));
        }
        conquer_check_exhausted(&c, static_cast<int>(jobs.size()));
        if (c.end == ConquerEnd::Running) conquer_tick(&c, running_parts(jobs));
        if (c.end != ConquerEnd::Running) break;
        // Budgets and progress are looked at this often.
        if (int sig = pause_for_signals(0.1); sig != 0) {
            c.end = ConquerEnd::Signal;
            signal = sig;
            break;
        }
    }
    // Has to come before conquer_finish, which needs the full processor time and should not share
    // the machine with parts that no longer matter.
    cpu += parts_stop(&runner, jobs);
    int status = conquer_finish(&c, o, proofPath, signal, cpu, processes);
    runner_close(&runner);
    return status;
}

} // namespace

int run_conquer(PortfolioOptions &o) {
    CnfFormula f;
    std::string text, error;
    if (!read_input(o.file, &f, &text, &error)) {
        std::fprintf(stderr, "satfolio: %s\n", error.c_str());
        return 1;
    }
    // part_config uses the first name alone, so further names would be dropped silently.
    if (o.named.size() > 1) {
        std::fprintf(stderr, "satfolio: --cube runs one configuration per part: name one\n");
        return 1;
    }
    const double started = now_seconds();
    CubePrep prep;
    prep.original = &f;
    // Without simplification there are no files to remove, and prep carries no mapping.
    if (!o.preprocess) return conquer_here(o, f, prep, started);
    PrepFiles files;
    cube_simplify(o, f, &text, started, &files, &prep.outcome);
    CnfFormula simplified;
    int status = 0;
    // A failed simplification costs time but not the run: prep.files stays null, so the original
    // formula is cut and its answers need no mapping.
    if (prep.outcome.end == PrepEnd::Failed) {
        status = conquer_here(o, f, prep, started);
    } else if (prep.outcome.end != PrepEnd::Simplified) {
        status = prep_answer(o, prep.outcome, files, started);
    } else if (!read_input(files.out, &simplified, &text, &error)) {
        report("", "satprep's output is unreadable, conquering the original formula: " + error);
        status = conquer_here(o, f, prep, started);
    } else {
        text.clear();
        text.shrink_to_fit();
        report("", prep_summary(f, simplified, prep.outcome));
        // Setting this turns on the mapping of models and proofs back to the input. The files,
        // both formulas and prep live in this function, so they outlast the run that points to
        // them.
        prep.files = &files;
        status = conquer_here(o, simplified, prep, started);
    }
    // The simplified branches meet here, after the run has made its last use of satprep's map and
    // proof.
    remove_prep_files(&files);
    return status;
}
