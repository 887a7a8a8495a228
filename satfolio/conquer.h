// Split and conquer: the formula (what satprep leaves of it, unless told
// otherwise) is cut into cubes, every part (that formula plus its cube as unit
// clauses, a file of its own) goes to one solver configuration as a job on the
// local cores or on an MPI rank; a part past its budget is cut again; the
// first SATISFIABLE part wins, and the formula is UNSATISFIABLE once every
// part is, with one proof for the whole, mapped back to the input.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "answer.h"
#include "children.h"
#include "configs.h"
#include "cube.h"
#include "cube_proof.h"
#include "prep.h"
#include "race.h"

struct PortfolioOptions;

struct CubeOptions {
    bool conquer = false;  // --cube
    std::string cubesOut;  // --cubes-out FILE: write the cubes in incremental-CNF form and stop
    CubeLimits limits;     // --cube-depth, --cube-easy
    bool depthGiven = false;
    int resplitDepth = 2;  // the levels a part past its budget is cut into
    double partBudget = 60; // --part-budget: wall seconds before a part is cut again; 0 never
    // --uncut-budget: processor seconds the uncut formula runs first, beside
    // the parts, so that a formula easier whole than cut ends about as fast
    // as it would unsplit; 0 never
    int uncutBudget = 1;
    int jobs = 0;           // --jobs: parts at once on this host; 0 one per core
    std::string proofOut;   // --proof-out FILE: keep the combined proof (binary DRAT)
    double progressSeconds = 2;
};

enum class CubeOptionRead { NotCubeOption, Taken, Bad };

// Reads argv[*i] when it is one of the options above, moving *i past its
// value; Bad with `error` set on a missing or wrong value.
CubeOptionRead read_cube_option(int argc, char **argv, int *i, CubeOptions *o,
                                std::string *error);

// satfolio --cubes-out FILE IN, and satfolio --cube IN: the exit status.
int run_cube_only(const PortfolioOptions &o);
int run_conquer(PortfolioOptions &o);

// mpirun ... satfolio --mpi --cube IN: the exit status of this rank.
int run_mpi_conquer(PortfolioOptions o);

// ---- What the local and the MPI scheduler share ----

// Unless --cube-depth was given, cubes deep enough for about eight parts per
// worker, so that parts of unequal hardness still even out over the workers.
void default_depth(CubeOptions *o, int workers);

// How a part's job ended, judged where it ran.
struct PartResult {
    int node = -1;
    Verdict verdict = Verdict::Unknown;
    bool overBudget = false; // stopped at the budget: cut it again
    bool trusted = true;     // false: a crash, garbage, a model or proof that fails
    std::string problem;
    double cpuSeconds = 0, wallSeconds = 0;
    std::vector<int> model;
    std::string proof; // the part's own DRAT proof of an UNSATISFIABLE answer, when asked for
};

// How long a part may run: wall seconds before it is stopped to be cut
// again, and the solver's own processor-time limit instead of the run's.
struct PartBudget {
    double wall = 0; // 0: none
    int cpu = 0;     // 0: the run's
};

// A part running as a child process of this host.
struct PartJob {
    Child child;
    int node = -1;
    double budget = 0; // wall seconds; 0: none
    // The part's formula and proof: unnamed files (nothing stays behind
    // whatever ends satfolio) the solver alone inherits, named by fd_path.
    int fileFd = -1, proofFd = -1;
    std::string file, proofPath;
    bool overBudget = false;
};

// What a host needs to run parts: the formula's clause lines (for the part
// files), the solver, a folder for the files.
struct PartRunner {
    const CnfFormula *f = nullptr;
    std::string body; // the formula's clauses as DIMACS lines, no header
    SolverPaths paths;
    int config = 0;
    int solverLimitSeconds = 0;
    bool proofs = false;
    std::string dir;       // where the unnamed files are made (--tmpdir)
    int combinedFd = -1;   // the combined proof, when it is not kept elsewhere
    double graceSeconds = 1;
};

// The configuration every part runs: the one --configs names, else
// crandelvox-s0, which solved the parts faster than velmora on every family
// measured (the README's table).
int part_config(const PortfolioOptions &o);

// A runner as the options ask: the solver, the configuration (the first of
// --configs), its limit, the grace, whether parts write proofs.
PartRunner runner_settings(const PortfolioOptions &o);

// Makes the runner's folder under `tmpdir` and the clause text; false with `error`.
bool runner_open(PartRunner *r, const CnfFormula &f, const std::string &tmpdir,
                 std::string *error);
// Removes the folder and what is left in it.
void runner_close(PartRunner *r);

// Writes the part file and starts the solver on it; false with `error` set.
bool part_start(PartRunner *r, int node, const std::vector<int> &cube, PartBudget budget,
                PartJob *job, std::string *error);

// For an ended (reaped) job: its result, its files removed.
PartResult part_result(PartRunner *r, PartJob *job);

// Stops these jobs (with the race's grace) and reaps them; their processor seconds.
double parts_stop(PartRunner *r, std::vector<std::unique_ptr<PartJob>> &jobs);

// Reaps the jobs that ended or passed their budget; returns their results.
std::vector<PartResult> parts_reap(PartRunner *r, std::vector<std::unique_ptr<PartJob>> &jobs);

enum class ConquerEnd { Running, Sat, Unsat, NoAnswer, Limit, Signal };

// The queue and the tree, kept by the host that reads the formula.
struct Conquer {
    const CnfFormula *f = nullptr;
    CubeOptions options;
    CubeTree tree;
    std::vector<char> settled;  // by node: its cube's negation is in the proof (or no proof is kept)
    std::vector<char> noBudget; // by node: cutting it again gives nothing, so it runs to its end
    std::vector<int> open;      // parts waiting, the next at the back
    ProofSink proof;
    bool keepProof = false;
    bool proofBroken = false;
    ConquerEnd end = ConquerEnd::Running;
    SolverAnswer answer;
    int parts = 0, refutedByCuber = 0, partsDone = 0, failed = 0, resplits = 0;
    double cubingSeconds = 0; // processor seconds of the first cut
    bool uncutRuns = false;   // node 0, cut, is also queued to run whole
    double uncutCpu = 0;      // processor seconds of that run
    double partsCpu = 0, longestPart = 0;
    double startedAt = 0; // wall clock; conquer_begin sets it unless the caller has
    double deadline = 0;  // wall clock: the run ends there; 0 none
    double nextProgress = 0;
    // Set when the parts are cut from satprep's output: the input formula and
    // how a proof of the output maps back to it (mapping.original), the files
    // a model is extended with, and satprep's processor seconds.
    ProofMapping mapping;
    const PrepFiles *prep = nullptr;
    double prepCpu = 0;
};

// What satprep did before the cut: the input formula and satprep's files (a
// model is extended and a proof mapped back with them), or no files when the
// parts are of the input itself; satprep's outcome, for its cost.
struct CubePrep {
    const CnfFormula *original = nullptr;
    const PrepFiles *files = nullptr;
    PrepOutcome outcome;
};

// Sets up a run over `f` (the input, or satprep's output as `prep` says)
// started at `started` for `workers` workers, and opens the combined proof
// when one is kept: in --proof-out, unless it is to be mapped back first,
// else in the runner's unnamed file; *proofPath names it. False after saying
// why when it cannot be written.
bool conquer_setup(Conquer *c, const PortfolioOptions &o, const CnfFormula &f, const CubePrep &prep,
                   double started, int workers, const PartRunner &runner, std::string *proofPath);

// satprep on the input for --cube, its text in *text (freed here), with a
// tenth of the time limit: the outcome, its files in *files. With Failed a
// report line has said why the input is cut as it is.
void cube_simplify(PortfolioOptions &o, const CnfFormula &f, std::string *text, double started,
                   PrepFiles *files, PrepOutcome *prep);

// satprep decided the formula, or was stopped: its answer (or none) is
// printed, and an UNSATISFIABLE one's proof kept in --proof-out. The exit status.
int prep_answer(const PortfolioOptions &o, const PrepOutcome &prep, const PrepFiles &files,
                double started);

// Cuts the whole formula and queues the parts, and before them, when it was
// cut and has an uncut budget, the root: the uncut formula runs with that
// budget while the parts start beside it. The proof sink must be set (or
// keepProof false) first.
void conquer_begin(Conquer *c);

// Takes a part's result: a win, a refuted cube, a cut again, or a failure.
// The uncut formula's (node 0, once cut) is a win with a proof of its own
// that replaces the parts', or is dropped.
void conquer_take(Conquer *c, PartResult result);

// The next part to run and its budget; false when none waits.
bool conquer_next(Conquer *c, int *node, PartBudget *budget);

// Ends the run when nothing is open and nothing is running.
void conquer_check_exhausted(Conquer *c, int running);

// A part running now, here or on another rank: its node and its start (wall clock).
struct RunningPart {
    int node = -1;
    double since = 0;
};

// The parts these jobs run.
std::vector<RunningPart> running_parts(const std::vector<std::unique_ptr<PartJob>> &jobs);

// Between two looks at the parts: ends the run at the deadline and, when it
// is due, prints one line on standard error: parts done, open, refuted by the
// cuber, elapsed, the slowest part running.
void conquer_tick(Conquer *c, const std::vector<RunningPart> &running);

// Closes the proof; with a mapping, extends a model and maps the proof back
// to the input (kept in --proof-out); checks the proof when asked against the
// input; prints the summary line and the answer. The exit status.
int conquer_finish(Conquer *c, const PortfolioOptions &o, const std::string &proofPath,
                   int signal, double cpuSeconds, int processes);
