// satfolio: races configurations of velmora and crandelvox on one formula,
// each as a child process, and prints the first answer that checks.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <unistd.h>

#include "children.h"
#include "portfolio.h"
#include "prep.h"

namespace {

constexpr const char *kVersion = "satfolio 1.0";

void usage(FILE *to) {
    std::fprintf(to, R"(usage: satfolio FILE [options]
       mpirun -np K satfolio --mpi FILE [options]
Races solver configurations on the DIMACS CNF formula in FILE ("-" reads
standard input; gzip, bzip2, xz and lzma files are read too), each as a child
process, and prints the first answer that checks: a model is checked against
the formula, and with --proof an UNSATISFIABLE answer counts only once its DRAT
proof checks.

  -n N              configurations to race (default: one per core; under --mpi,
                    per rank, default 1), the first N of the list
  --configs A,B,..  race these configurations, in this order
  -t SECONDS        wall-clock limit of the race, also each solver's processor-time
                    limit unless --cpu-limit gives one (default: none)
  --cpu-limit SECONDS  each solver's own processor-time limit (default: -t)
  --proof           check the proof of an UNSATISFIABLE answer before trusting it
                    (velmora configurations whose proofs may fail are not raced)
  --grace SECONDS   time a stopped solver has between SIGTERM and SIGKILL (default 1)
  --no-preprocess   race (or, with --cube, cut) the formula as given;
                    by default satprep simplifies it first, the configurations
                    race on its output, and a model is extended back and a
                    proof mapped back before they are checked against FILE
  --velmora PATH    the velmora program (default: beside satfolio's build folder)
  --crandelvox PATH the crandelvox program (default: likewise)
  --satprep PATH    the satprep program (default: likewise)
  --tmpdir DIR      where proofs and satprep's files are written (default:
                    $TMPDIR or /tmp)
  --mpi             run as one rank of an MPI job; rank 0 reads FILE and
                    simplifies it once for every rank (under mpirun with
                    several ranks satfolio refuses to run without it)
  --cube            cut the formula into cubes and solve the parts as jobs, one
                    configuration per part (the first of --configs, default
                    crandelvox-s0); --proof checks the one combined proof
  --cubes-out FILE  write the cubes in incremental-CNF form (without --cube: only that)
  --cube-depth D    decisions per cube (default: enough for 8 parts per job)
  --cube-easy N     a cube leaving N free variables or fewer is not cut further
  --cube-min-shrink W  cut only on a variable both of whose values shrink the
                    formula by W (a new binary clause weighs 1; default 1, 0 always cut)
  --part-budget S   wall seconds before a running part is cut again (default 60, 0 never)
  --uncut-budget S  processor seconds (whole) the uncut formula runs first,
                    beside the parts (default 1, 0 never)
  --jobs N          parts at once on this host (default: one per core)
  --proof-out FILE  keep the combined proof of --cube (binary DRAT)
  --list            print the configuration list and exit
  -h, --help        this text
  --version         the program's name and version

Output: "c" lines (what was started, what was ignored and why, the winner and
its time), one "s" line, "v" lines for a model.
Exit status: 10 satisfiable, 20 unsatisfiable, 0 no answer, 1 usage or input error.
)");
}

// Returns the exit status for usage and input errors, so that callers can write `return
// fail(...)`.
int fail(const std::string &what) {
    std::fprintf(stderr, "satfolio: %s\n", what.c_str());
    return 1;
}

// The folder this program runs from, found through /proc/self/exe.
std::string own_dir() {
    char buf[4096];
    // readlink writes no terminating zero, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // Without /proc the search falls back to the current folder.
    if (n <= 0) return ".";
    buf[n] = '\0';
    char *slash = std::strrchr(buf, '/');
    if (slash) *slash = '\0';
    return buf;
}

// build/satfolio/satfolio finds build/velmora/velmora; an installed one the
// program in its own folder.
std::string default_program(const std::string &name) {
    const std::string dir = own_dir();
    // For a program in /b/satfolio this tries /b/satfolio/../velmora/velmora first, then
    // /b/satfolio/velmora.
    for (const std::string &p : {dir + "/../" + name + "/" + name, dir + "/" + name})
        if (access(p.c_str(), X_OK) == 0) return p;
    // Neither can be executed: the build-folder path is returned all the same, so the caller gets
    // a path in every case and no error from here.
    return dir + "/../" + name + "/" + name;
}

int core_count() {
    cpu_set_t set;
    // The affinity mask counts only the cores this process may run on, for example under taskset.
    // The system-wide count is the fallback when the call fails, as it does where the mask is too
    // small for the machine.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

// Accepts a decimal number only if it is the whole text and lies in lo..hi: "5s" fails because
// `end` stops at the s, and empty text because `end` never moves. errno is cleared first since
// strtoll sets it on overflow but does not reset it on success. `*value` is written even when the
// result is false.
bool parse_whole(const char *text, long long lo, long long hi, long long *value) {
    char *end = nullptr;
    errno = 0;
    *value = std::strtoll(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && *value >= lo && *value <= hi;
}

// Numbers start at 1, so the number beside a configuration is the smallest -n that reaches it in
// this list.
void list_configs() {
    const std::vector<SolverConfig> &list = solver_configs();
    for (size_t i = 0; i < list.size(); ++i)
        std::printf("%2zu  %-20s %s\n", i + 1, list[i].name, config_options_text(list[i]).c_str());
}

// 0 when the options are good, else the exit status (after --list, -h, an error).
int parse_options(int argc, char **argv, PortfolioOptions *o, bool *done) {
    *done = false;
    // Defaults that do not depend on other options are set before the loop, so that an option
    // simply overwrites them.
    o->race.graceSeconds = 1;
    const char *tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as not set.
    o->race.proofDir = tmp && *tmp ? tmp : "/tmp";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value and moves `i` past it, so that the loop
        // does not read it again as an option or as the formula. It is taken whatever it looks
        // like, even with a leading dash; only the end of the arguments makes it fail.
        auto value = [&](const char **v) {
            if (i + 1 >= argc) return false;
            *v = argv[++i];
            return true;
        };
        const char *v = nullptr;
        long long n = 0;
        std::string error;
        // Acts at once: the arguments after it are not read, so an error among them goes
        // unreported. --version and --list do the same.
        if (a == "-h" || a == "--help") {
            usage(stdout);
            *done = true;
            return 0;
        } else if (a == "--version") {
            std::printf("%s\n", kVersion);
            *done = true;
            return 0;
        } else if (a == "--list") {
            list_configs();
            *done = true;
            return 0;
        } else if (a == "--proof") {
            o->race.checkProofs = true;
        } else if (a == "--no-preprocess") {
            o->preprocess = false;
        } else if (a == "--mpi") {
            o->mpi = true;
        } else if (a == "-n") {
            // The order of the two tests matters: `v` is set only once value() has succeeded.
            if (!value(&v) || !parse_whole(v, 1, 1000, &n))
                return fail("-n takes a count from 1 to 1000");
            o->count = static_cast<int>(n);
        } else if (a == "-t") {
            // The upper bound is the largest int, so the cast below loses nothing.
            if (!value(&v) || !parse_whole(v, 1, 2147483647, &n))
                return fail("-t takes whole seconds, 1 or more");
            o->race.limitSeconds = static_cast<int>(n);
        } else if (a == "--cpu-limit") {
            if (!value(&v) || !parse_whole(v, 1, 2147483647, &n))
                return fail("--cpu-limit takes whole seconds, 1 or more");
            o->race.solverLimitSeconds = static_cast<int>(n);
        } else if (a == "--grace") {
            char *end = nullptr;
            if (!value(&v)) return fail("--grace takes seconds");
            double g = std::strtod(v, &end);
            // Written as a negated range test so that "nan", which strtod accepts, is refused: its
            // comparisons are false. Fractions such as 0.5 are fine.
            if (end == v || *end != '\0' || !(g >= 0 && g <= 3600))
                return fail("--grace takes seconds from 0 to 3600");
            o->race.graceSeconds = g;
        } else if (a == "--configs") {
            if (!value(&v)) return fail("--configs takes names (satfolio --list shows them)");
            std::string names = v;
            // For "a,b" the starts are 0 and 2, and 4 lies past the length 3 and ends the loop.
            // The test is <= so that the empty name after a trailing comma is looked up too,
            // rather than dropped in silence.
            for (size_t start = 0; start <= names.size();) {
                size_t comma = names.find(',', start);
                if (comma == std::string::npos) comma = names.size();
                std::string name = names.substr(start, comma - start);
                int k = find_config(name);
                if (k < 0)
                    return fail("no configuration " + name + " (satfolio --list shows them)");
                // Keeps the order given; a second --configs adds to the first instead of replacing
                // it.
                o->named.push_back(k);
                start = comma + 1;
            }
        } else if (a == "--velmora" || a == "--crandelvox" || a == "--satprep" ||
                   a == "--tmpdir") {
            // An empty path is refused because the defaults after the loop take an empty string to
            // mean that the option was not given. The chain below picks which string receives the
            // value.
            if (!value(&v) || !*v) return fail(a + " takes a path");
            (a == "--velmora"      ? o->race.paths.velmora
             : a == "--crandelvox" ? o->race.paths.crandelvox
             : a == "--satprep"    ? o->satprep
                                   : o->race.proofDir) = v;
        } else if (CubeOptionRead r = read_cube_option(argc, argv, &i, &o->cube, &error);
                   r != CubeOptionRead::NotCubeOption) {
            // Any other result means the option was handled. `i` was passed by address so that the
            // reader can step over a value.
            if (r == CubeOptionRead::Bad) return fail(error);
        } else if (a.size() > 1 && a[0] == '-') {
            return fail("unknown option " + a + " (satfolio -h lists them)");
        } else if (o->file.empty()) {
            // A lone "-" also ends up here, since the test for unknown options wants more than one
            // character.
            o->file = a;
        } else {
            return fail("one formula at a time: " + a + " after " + o->file);
        }
    }
    // Missing input is an error, so the help goes to standard error with status 1, while -h prints
    // it to standard output with status 0.
    if (o->file.empty()) {
        usage(stderr);
        return 1;
    }
    // Settled after the loop, so that the order of -t and --cpu-limit makes no difference. With
    // only -t 100 the solvers get 100 too; with neither, both stay 0, which means no limit.
    if (o->race.solverLimitSeconds == 0) o->race.solverLimitSeconds = o->race.limitSeconds;
    if (o->race.paths.velmora.empty()) o->race.paths.velmora = default_program("velmora");
    if (o->race.paths.crandelvox.empty()) o->race.paths.crandelvox = default_program("crandelvox");
    if (o->satprep.empty()) o->satprep = default_program("satprep");
    // Every rank reads the options for itself, so under --mpi the default is one job per rank;
    // ranks sharing a host would otherwise each count all its cores.
    if (o->cube.jobs == 0) o->cube.jobs = o->mpi ? 1 : core_count();
    return 0;
}

// True when an MPI launcher (mpirun, mpiexec, srun) started this process as
// one of several ranks, as the environment it sets tells: a job size above 1,
// or a rank above 0 where only the rank is given.
bool started_as_one_of_ranks() {
    // Text that is not a number reads as 0 and is passed over, and a job of a single rank is let
    // through.
    for (const char *size : {"OMPI_COMM_WORLD_SIZE", "PMI_SIZE", "PMIX_SIZE", "MV2_COMM_WORLD_SIZE"})
        if (const char *v = std::getenv(size); v && std::strtol(v, nullptr, 10) > 1) return true;
    // Rank 0 proves nothing when no size is given, so that rank is not recognised by this test.
    for (const char *rank : {"OMPI_COMM_WORLD_RANK", "PMI_RANK", "PMIX_RANK"})
        if (const char *v = std::getenv(rank); v && std::strtol(v, nullptr, 10) > 0) return true;
    return false;
}

// The report line of the race about to start.
void report_race(const RaceSettings &s, int count) {
    // With -t 100 alone the line says only "limit 100 s", as the solvers' limit is the same. With
    // --cpu-limit 50 added, both are named.
    std::string limits;
    if (s.limitSeconds > 0) limits += ", limit " + std::to_string(s.limitSeconds) + " s";
    if (s.solverLimitSeconds != s.limitSeconds)
        limits += ", each solver " + std::to_string(s.solverLimitSeconds) + " s of processor time";
    report("", "racing " + config_names(s.configs) + limits +
                   (s.checkProofs ? ", UNSAT proofs checked" : ""));
    // The list may hold fewer configurations than were asked for, so the shortfall is reported
    // instead of passing unnoticed.
    if (static_cast<int>(s.configs.size()) < count)
        report("", "only " + std::to_string(s.configs.size()) + " configurations to race, not " +
                       std::to_string(count));
}

// Runs satprep on the input, then the race on its output; every answer is
// judged against `f`, the original. True with *status the exit status once an
// answer (or none, at the time limit or a signal) is printed; false, with a
// report line saying why, when satprep's output cannot be used and the
// original must be raced instead.
bool simplify_and_race(const CnfFormula &f, const PortfolioOptions &o, int count, double started,
                       PrepStep *step, int *status) {
    // A copy, so that whatever simplify_first changes in the settings does not reach `o.race`,
    // which the caller needs unchanged to race the original formula.
    RaceSettings s = o.race;
    RaceOutcome out;
    switch (simplify_first(f, o, started, step, &s, &out)) {
    case PrepNext::RaceOriginal:
        return false;
    case PrepNext::Done:
        // `out` already holds the outcome, so there is no race to run and it only has to be
        // printed.
        break;
    case PrepNext::RaceSimplified:
        report_race(s, count);
        run_race(step->simplified, s, nullptr, 0, &out);
        // The race's answer is about the simplified formula and has to be carried back to `f`
        // first. Failing here leads to the race on the original, which is why finish must not have
        // been called yet.
        if (!extend_winner(f, o, *step, &out)) return false;
        break;
    }
    *status = finish(out, o.race, now_seconds() - started, ", on satprep's output");
    return true;
}

int run_local(PortfolioOptions &o) {
    std::string text, error;
    CnfFormula f;
    // Without the formula no answer could be checked, so none is sought.
    if (!read_input(o.file, &f, &text, &error)) return fail(error);
    // The children read the text decompressed once, and the very bytes the
    // answers are checked against.
    if (!input_memfd(text, &o.race.childFile, &error)) return fail(error);
    // clear() alone would keep the memory reserved. The children have their own copy of the text
    // by now, so the buffer is given up before the race, when the solvers need the memory.
    text.clear();
    text.shrink_to_fit();

    const int count = o.count > 0 ? o.count : core_count();
    o.race.configs = pick_configs(o, count, 0, 1);
    // Taken after the input was read, so reading and decompressing do not count; a failed
    // simplification does, as the same start serves the race on the original.
    const double started = now_seconds();
    if (o.preprocess) {
        // Kept here rather than in simplify_and_race, so that one call removes its files on both
        // ways out, before the return as well as before the race on the original.
        PrepStep step;
        int status = 0;
        const bool done = simplify_and_race(f, o, count, started, &step, &status);
        remove_prep_files(&step.files);
        if (done) return status;
    }
    report_race(o.race, count);
    RaceOutcome out;
    run_race(f, o.race, nullptr, 0, &out);
    return finish(out, o.race, now_seconds() - started, "");
}

} // namespace

int main(int argc, char **argv) {
    block_race_signals();
    // A closed standard output must not end satfolio before it has stopped its children.
    signal(SIGPIPE, SIG_IGN);
    PortfolioOptions o;
    bool done = false;
    // Status 0 with `done` set ends the program successfully, as after --list; a nonzero status
    // ends it as an error.
    if (int status = parse_options(argc, argv, &o, &done); status != 0 || done) return status;
    // Every rank would race on its own and print its own answer.
    if (!o.mpi && started_as_one_of_ranks())
        return fail("started by an MPI launcher as one of several ranks, without --mpi: each "
                    "rank would race alone and print its own answer; use 'mpirun -np K satfolio "
                    "--mpi FILE', or run satfolio without mpirun");
    // Tested first, so --cube together with --cubes-out solves the parts too. --cubes-out alone
    // goes to run_cube_only, with or without --mpi.
    if (o.cube.conquer) return o.mpi ? run_mpi_conquer(std::move(o)) : run_conquer(o);
    if (!o.cube.cubesOut.empty()) return run_cube_only(o);
    return o.mpi ? run_mpi(std::move(o)) : run_local(o);
}
