// satfolio end to end: every answer it prints is checked against the formula
// (and the known answer), lying or crashing configurations are shown by fake
// solvers, and every child must be gone after a win, a time limit, a signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "answer_check.h"
#include "brute_force.h"
#include "cnf_formula.h"
#include "compress.h"
#include "configs.h"
#include "drat_check.h"
#include "formula_gen.h"
#include "process_run.h"
#include "testset.h"

namespace {

const std::string kFakes = std::string(FIXTURES_DIR) + "/satfolio/";
const std::string kSatFile = std::string(FIXTURES_DIR) + "/tools/three_of_four.cnf";
const std::string kUnsatFile = std::string(FIXTURES_DIR) + "/tools/unsat.cnf";
// Unsatisfiable, but not by unit propagation alone: a bogus proof fails.
const std::string kPigeonFile = std::string(EXAMPLES_DIR) + "/php_4_3_unsat.cnf";
const std::string kPigeonTestSetFile = std::string(TESTSET_DIR) + "/php-5.cnf";

CnfFormula read_formula(const std::string &path) {
    CnfFormula f;
    std::string error;
    EXPECT_TRUE(read_cnf_file(path.c_str(), &f, &error)) << path << ": " << error;
    return f;
}

RunOutcome satfolio(const std::vector<std::string> &args, double timeout = 120) {
    std::vector<std::string> argv = {SATFOLIO_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, timeout);
}

// The printed answer must be consistent (a model satisfies every clause) and
// match the known one.
void expect_answer(const std::string &file, const RunOutcome &r, Verdict expected) {
    ASSERT_TRUE(r.started);
    ASSERT_FALSE(r.timedOut) << r.out;
    CheckResult c =
        check_answer(read_formula(file), OutputFormat::Velmora, r.out, r.exitStatus, expected);
    EXPECT_TRUE(c.consistent) << file << ": " << c.problem << "\n" << r.out << r.err;
    EXPECT_EQ(c.verdict, expected) << file << "\n" << r.out << r.err;
}

// Gone: no such process, or a zombie left to a reaper that is not satfolio.
bool process_gone(pid_t pid) {
    if (kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z';
}

// The fake solvers write their pids (and their children's) here.
class FakeSolvers : public testing::Test {
  protected:
    void SetUp() override {
        pidFile_ = testing::TempDir() + "satfolio-pids-" + std::to_string(getpid());
        std::remove(pidFile_.c_str());
        setenv("FAKE_PIDS", pidFile_.c_str(), 1);
        setenv("REAL_SOLVER", VELMORA_BIN, 1);
    }
    void TearDown() override {
        unsetenv("FAKE_PIDS");
        std::remove(pidFile_.c_str());
    }
    std::vector<pid_t> fake_pids() const {
        std::vector<pid_t> pids;
        std::ifstream in(pidFile_);
        for (pid_t p; in >> p;)
            pids.push_back(p);
        return pids;
    }
    void expect_all_gone(size_t atLeast) const {
        std::vector<pid_t> pids = fake_pids();
        EXPECT_GE(pids.size(), atLeast);
        for (pid_t p : pids) {
            // A killed grandchild may take a moment to be reaped by init.
            for (int i = 0; i < 100 && !process_gone(p); ++i)
                usleep(20000);
            EXPECT_TRUE(process_gone(p)) << "process " << p << " survived satfolio";
        }
    }
    std::string pidFile_;
};

TEST(Satfolio, AnswersOfTheTestSetAreRightWithTheDefaultPair) {
    for (const ManifestEntry &e : KnownAnswerTestSet()) {
        const std::string file = TestSetPath(e);
        expect_answer(file, satfolio({file, "-n", "2", "--proof", "-t", "60"}), e.expected);
    }
}

// Each configuration alone on a share of the files: every answer it gives is
// checked. Proofs are asked of crandelvox only: some of velmora's proofs do
// not check yet, and satfolio then rightly answers UNKNOWN (the fake-solver
// tests cover a rejected proof). A slow configuration may run out of time.
TEST(Satfolio, AnswersOfTheTestSetAreRightWithEveryConfiguration) {
    const std::vector<SolverConfig> &list = solver_configs();
    std::vector<ManifestEntry> files = KnownAnswerTestSet();
    int answered = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string file = TestSetPath(files[i]);
        const SolverConfig &c = list[i % list.size()];
        std::vector<std::string> args = {file, "--configs", c.name, "-t", "10"};
        if (c.program == SolverProgram::Crandelvox) args.push_back("--proof");
        RunOutcome r = satfolio(args);
        ASSERT_FALSE(r.timedOut) << c.name << " " << file;
        CheckResult check = check_answer(read_formula(file), OutputFormat::Velmora, r.out,
                                         r.exitStatus, files[i].expected);
        EXPECT_TRUE(check.consistent) << c.name << " " << file << ": " << check.problem << "\n"
                                      << r.out;
        answered += check.verdict != Verdict::Unknown;
    }
    EXPECT_GE(answered, static_cast<int>(files.size()) * 3 / 4);
}

TEST(Satfolio, ReadsStandardInput) {
    std::string command = shell_command({SATFOLIO_BIN, "-", "-n", "2"}) + " <" + kSatFile;
    RunOutcome r = run_program({"/bin/sh", "-c", command}, 60);
    expect_answer(kSatFile, r, Verdict::Sat);
}

// Compressed files and standard input, and files only one solver reads: the
// answer is checked against the plain text, as read leniently.
TEST(Satfolio, ReadsWhatItsSolversRead) {
    struct Case {
        const char *what;
        std::string text; // the formula as plain text
        std::string bytes;
        bool fromStdin;
        Verdict expected;
        const char *warning; // on standard error; "" none
    };
    std::ifstream in(kSatFile);
    const std::string sat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The two clauses past the announced two make it unsatisfiable.
    const std::string moreUnsat = "p cnf 2 2\n1 2 0\n-1 2 0\n1 -2 0\n-1 -2 0\n";
    const std::string moreSat = "p cnf 3 1\n1 0\n-1 2 0\n-2 3 0\n";
    const char *more = "clauses, more than the";
    const Case cases[] = {
        {"gzip file", sat, gzip(sat), false, Verdict::Sat, ""},
        {"xz file", sat, xz(sat), false, Verdict::Sat, ""},
        {"gzip on stdin", sat, gzip(sat), true, Verdict::Sat, ""},
        {"more clauses, unsat", moreUnsat, moreUnsat, false, Verdict::Unsat, more},
        {"more clauses, sat, bzip2 on stdin", moreSat, bzip2(moreSat), true, Verdict::Sat, more},
    };
    const std::string file = testing::TempDir() + "satfolio-input-" + std::to_string(getpid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(file, std::ios::binary) << c.bytes;
        const std::vector<std::string> args = {SATFOLIO_BIN, c.fromStdin ? "-" : file, "-n", "2",
                                               "--proof", "-t", "60"};
        RunOutcome r = c.fromStdin
                           ? run_program({"/bin/sh", "-c", shell_command(args) + " <" + file}, 120)
                           : run_program(args, 120);
        CnfFormula f;
        std::string error;
        ASSERT_TRUE(parse_cnf(c.text, &f, &error, CnfDialect::Lenient)) << error;
        CheckResult check = check_answer(f, OutputFormat::Velmora, r.out, r.exitStatus, c.expected);
        EXPECT_TRUE(check.consistent) << check.problem << "\n" << r.out << r.err;
        EXPECT_EQ(check.verdict, c.expected) << r.out << r.err;
        if (c.expected == Verdict::Unsat) {
            EXPECT_NE(r.out.find("proof verified"), std::string::npos) << r.out;
        }
        if (*c.warning) {
            const std::string name = c.fromStdin ? "<stdin>" : file;
            EXPECT_NE(r.err.find("satfolio: warning: " + name + ": "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
        }
    }
    std::remove(file.c_str());
}

// velmora reads a cvar_level line as a comment and the levels after it as
// clauses; here they add the unit 1 that refutes the formula. Without --proof
// velmora's UNSATISFIABLE would be taken as given, so the children must get
// the clauses alone.
TEST(Satfolio, LevelSectionIsNotReadAsClauses) {
    const std::string file = testing::TempDir() + "satfolio-levels-" + std::to_string(getpid());
    const std::string text = "p cnf 2 2\n-1 0\n2 0\ncvar_level\n1 0\n";
    std::ofstream(file) << text;
    RunOutcome r = run_program({SATFOLIO_BIN, file, "--configs", "velmora", "-t", "60"}, 120);
    CnfFormula f;
    std::string error;
    ASSERT_TRUE(parse_cnf(text, &f, &error, CnfDialect::Lenient)) << error;
    CheckResult check = check_answer(f, OutputFormat::Velmora, r.out, r.exitStatus, Verdict::Sat);
    EXPECT_TRUE(check.consistent) << check.problem << "\n" << r.out << r.err;
    EXPECT_EQ(check.verdict, Verdict::Sat) << r.out << r.err;
    EXPECT_NE(r.err.find("cvar_level section is not passed"), std::string::npos) << r.err;
    std::remove(file.c_str());
}

TEST(Satfolio, UsageAndInputErrorsExitWithOne) {
    const std::string bad = testing::TempDir() + "satfolio-bad-" + std::to_string(getpid()) + ".cnf";
    std::ofstream(bad) << "p cnf 2 1\n1 3 0\n";
    const std::string truncated = testing::TempDir() + "satfolio-truncated-" + std::to_string(getpid()) + ".cnf.gz";
    const std::string packed = gzip("p cnf 2 1\n1 2 0\n");
    std::ofstream(truncated, std::ios::binary) << packed.substr(0, packed.size() - 6);
    const std::vector<std::vector<std::string>> cases = {
        {},
        {kSatFile, "-n", "0"},
        {kSatFile, "-t", "x"},
        {kSatFile, "--configs", "nosuch"},
        {kSatFile, "--bogus"},
        {kSatFile, kSatFile},
        {"/nonexistent.cnf"},
        {bad},
        {truncated},
        {kSatFile, "--no-preprocess", "--velmora", "/nonexistent", "--crandelvox", "/nonexistent"},
        {kSatFile, "--satprep"},
        {kSatFile, "--cube", "--configs", "velmora,crandelvox-s0"},
        {kSatFile, "--cube", "--cube-depth", "31"},
        {kSatFile, "--cube", "--part-budget", "x"},
        {kSatFile, "--cube", "--uncut-budget", "0.5"},
        {kSatFile, "--cube", "--cube-min-shrink", "-1"},
        {kSatFile, "--cube", "--jobs", "0"},
        {kSatFile, "--cubes-out"},
        {"/nonexistent.cnf", "--cube"},
        {bad, "--cube"},
    };
    for (const auto &args : cases) {
        RunOutcome r = satfolio(args, 30);
        EXPECT_EQ(r.exitStatus, 1) << shell_command(args) << "\n" << r.out << r.err;
        EXPECT_EQ(r.out.find("s SATISFIABLE"), std::string::npos) << shell_command(args);
    }
    std::remove(bad.c_str());
    std::remove(truncated.c_str());
}

// Under --proof a velmora configuration whose proofs may fail to check is not
// raced; the next one takes its place.
TEST(SatfolioConfigs, ProofsThatMayFailAreNotRaced) {
    using V = std::vector<std::string>;
    const SolverProgram vel = SolverProgram::Velmora, cra = SolverProgram::Crandelvox;
    const std::vector<SolverConfig> list = {
        {"plain", vel, {}},
        {"replay-learn", vel, V{"-notCheckConfsFrom", "1e9", "-ifAddClsAftConfChk", "1"}},
        {"crandelvox", cra, V{"s", "0"}},
        {"replay-learn-at-1", vel, V{"-ifAddClsAftConfChk", "1", "-notCheckConfsFrom", "1"}},
        {"replay-only", vel, V{"-notCheckConfsFrom", "1e9"}},
        {"learn-only", vel, V{"-ifAddClsAftConfChk", "1"}},
        {"learn-then-off", vel, V{"-notCheckConfsFrom", "5", "-ifAddClsAftConfChk", "1",
                                  "-ifAddClsAftConfChk", "0"}},
        {"low-then-high", vel, V{"-notCheckConfsFrom", "0.5", "-ifAddClsAftConfChk", "1",
                                 "-notCheckConfsFrom", "2"}},
    };
    const bool mayFail[] = {false, true, false, true, false, false, false, true};
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(proof_may_fail(list[i]), mayFail[i]) << list[i].name;

    struct Case {
        std::vector<int> named;
        int count, first, step;
        bool proofs;
        std::vector<int> picked, skipped;
    };
    const Case cases[] = {
        {{}, 3, 0, 1, false, {0, 1, 2}, {}},
        {{}, 3, 0, 1, true, {0, 2, 4}, {1, 3}},
        {{}, 2, 1, 2, true, {2, 5}, {1, 3}}, // rank 1 of 2 takes turns on what may race
        {{7, 1, 0}, 5, 0, 1, true, {0}, {7, 1}},
        {{7, 1, 0}, 5, 0, 1, false, {7, 1, 0}, {}},
    };
    for (const Case &c : cases) {
        std::vector<int> skipped;
        EXPECT_EQ(pick_configs(list, c.named, c.count, c.first, c.step, c.proofs, &skipped),
                  c.picked);
        EXPECT_EQ(skipped, c.skipped);
    }
}

// Started by an MPI launcher as one of several ranks but without --mpi, every
// rank would print an answer of its own: satfolio refuses, as the launcher's
// environment shows. A single rank runs as usual.
TEST(Satfolio, RefusesSeveralRanksWithoutMpi) {
    const std::vector<std::pair<const char *, const char *>> several = {
        {"OMPI_COMM_WORLD_SIZE", "2"}, {"PMI_SIZE", "4"}, {"PMIX_RANK", "1"}};
    for (const auto &[name, value] : several) {
        SCOPED_TRACE(name);
        setenv(name, value, 1);
        RunOutcome r = satfolio({kSatFile, "-n", "1"}, 30);
        unsetenv(name);
        EXPECT_EQ(r.exitStatus, 1) << r.out << r.err;
        EXPECT_EQ(r.out.find("s "), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("without --mpi"), std::string::npos) << r.err;
    }
    setenv("OMPI_COMM_WORLD_SIZE", "1", 1);
    setenv("PMIX_RANK", "0", 1);
    expect_answer(kSatFile, satfolio({kSatFile, "-n", "1"}), Verdict::Sat);
    unsetenv("OMPI_COMM_WORLD_SIZE");
    unsetenv("PMIX_RANK");
}

// A fake that ends first with no trustworthy answer is reported, and the real
// solver (started late) still wins with a checked answer. The small files are
// decided by satprep alone, so those races run on the formula as given; a
// pigeonhole file satprep leaves (5 holes) is raced on satprep's output too, where a bogus proof must
// fail once mapped back and a real one must check against the original.
TEST_F(FakeSolvers, AFakeThatCrashesOrLiesIsIgnoredAndReported) {
    struct Case {
        const char *fake;
        const char *file;
        Verdict expected;
        const char *why; // in the report line
        bool preprocess;
    };
    const Case cases[] = {
        {"crash.sh", kSatFile.c_str(), Verdict::Sat, "killed by signal 11", false},
        {"garbage.sh", kSatFile.c_str(), Verdict::Sat, "crandelvox-s2 ignored: value line before",
         false},
        {"wrong-model.sh", kSatFile.c_str(), Verdict::Sat, "model falsifies clause", false},
        {"bad-proof.sh", kSatFile.c_str(), Verdict::Sat, "proof of crandelvox-s2 rejected", false},
        {"bad-proof.sh", kPigeonFile.c_str(), Verdict::Unsat, "proof of crandelvox-s2 rejected",
         false},
        {"bad-proof.sh", kPigeonTestSetFile.c_str(), Verdict::Unsat,
         "proof of crandelvox-s2 rejected", true},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {c.file,        "-n",   "2", "--proof", "--velmora",
                                         kFakes + "late.sh", "--crandelvox", kFakes + c.fake};
        if (!c.preprocess) args.push_back("--no-preprocess");
        RunOutcome r = satfolio(args);
        SCOPED_TRACE(std::string(c.fake) + (c.preprocess ? ", simplified first" : ""));
        if (c.preprocess) {
            EXPECT_NE(r.out.find("c satprep left "), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("on satprep's output"), std::string::npos) << r.out;
        }
        if (c.expected == Verdict::Unsat) {
            EXPECT_NE(r.out.find("proof verified"), std::string::npos) << r.out;
        }
        expect_answer(c.file, r, c.expected);
        EXPECT_NE(r.out.find(c.why), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("c winner velmora"), std::string::npos) << r.out;
    }
}

TEST_F(FakeSolvers, WithoutAnAnswerTheVerdictIsUnknown) {
    RunOutcome r = satfolio({kSatFile, "-n", "2", "--no-preprocess", "--velmora",
                             kFakes + "garbage.sh", "--crandelvox", kFakes + "crash.sh"});
    EXPECT_EQ(r.exitStatus, 0) << r.out;
    EXPECT_NE(r.out.find("s UNKNOWN\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("velmora ignored"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("crandelvox-s2 ignored"), std::string::npos) << r.out;
}

TEST_F(FakeSolvers, EveryChildIsGoneAfterAWin) {
    setenv("REAL_SOLVER", CRANDELVOX_BIN, 1);
    RunOutcome r = satfolio({kSatFile, "-n", "2", "--no-preprocess", "--grace", "0.3",
                             "--velmora", kFakes + "stubborn.sh", "--crandelvox",
                             kFakes + "late.sh"});
    expect_answer(kSatFile, r, Verdict::Sat);
    expect_all_gone(3);
}

TEST_F(FakeSolvers, EveryChildIsGoneAfterTheTimeLimit) {
    RunOutcome r = satfolio({kSatFile, "-n", "2", "--no-preprocess", "-t", "1", "--grace", "0.3",
                             "--velmora", kFakes + "stubborn.sh", "--crandelvox",
                             kFakes + "stubborn.sh"});
    EXPECT_EQ(r.exitStatus, 0) << r.out;
    EXPECT_NE(r.out.find("time limit of 1 s reached"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("s UNKNOWN\n"), std::string::npos) << r.out;
    expect_all_gone(4);
}

TEST_F(FakeSolvers, EveryChildIsGoneAfterSigintOrSigterm) {
    for (int sig : {SIGINT, SIGTERM}) {
        std::remove(pidFile_.c_str());
        const std::string outFile = testing::TempDir() + "satfolio-sig-out-" + std::to_string(getpid());
        pid_t pid = fork();
        if (pid == 0) {
            int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            execl(SATFOLIO_BIN, SATFOLIO_BIN, kSatFile.c_str(), "-n", "2", "--no-preprocess",
                  "--grace", "0.3",
                  "--velmora", (kFakes + "stubborn.sh").c_str(), "--crandelvox",
                  (kFakes + "stubborn.sh").c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        // Both fakes and their children have started.
        for (int i = 0; i < 500 && fake_pids().size() < 4; ++i)
            usleep(10000);
        ASSERT_EQ(fake_pids().size(), 4u);
        kill(pid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::stringstream out;
        out << std::ifstream(outFile).rdbuf();
        EXPECT_NE(out.str().find(sig == SIGINT ? "stopped by SIGINT" : "stopped by SIGTERM"),
                  std::string::npos)
            << out.str();
        EXPECT_NE(out.str().find("s UNKNOWN\n"), std::string::npos) << out.str();
        expect_all_gone(4);
        std::remove(outFile.c_str());
    }
}

// The processes whose parent is `pid`.
std::vector<pid_t> children_of(pid_t pid) {
    std::vector<pid_t> found;
    DIR *proc = opendir("/proc");
    while (dirent *d = proc ? readdir(proc) : nullptr) {
        std::ifstream stat(std::string("/proc/") + d->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        size_t paren = line.rfind(')');
        if (paren == std::string::npos) continue;
        std::istringstream rest(line.substr(paren + 2));
        char state;
        long ppid = 0;
        rest >> state >> ppid;
        if (ppid == pid) found.push_back(static_cast<pid_t>(std::atol(d->d_name)));
    }
    if (proc) closedir(proc);
    return found;
}

// The bytes written so far to files of `dir` that `pid` holds open.
long long bytes_held_in(pid_t pid, const std::string &dir) {
    long long bytes = 0;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR *d = opendir(fds.c_str());
    while (dirent *e = d ? readdir(d) : nullptr) {
        char target[4096];
        const std::string link = fds + "/" + e->d_name;
        ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        struct stat st {};
        if (n > 0 && std::string(target, static_cast<size_t>(n)).rfind(dir + "/", 0) == 0 &&
            stat(link.c_str(), &st) == 0)
            bytes += st.st_size;
    }
    if (d) closedir(d);
    return bytes;
}

// satfolio killed outright while its solvers write their proofs (on
// satprep's output): the proof files and satprep's have no name in the
// temporary folder, so nothing stays there, and every solver dies with
// satfolio.
TEST(Satfolio, KilledOutrightLeavesNoProofFileAndNoChild) {
    GeneratedCnf g;
    std::string error;
    ASSERT_TRUE(generate_family("php", 10, 1, &g, &error)) << error;
    const std::string base = testing::TempDir() + "satfolio-kill-" + std::to_string(getpid());
    const std::string file = base + ".cnf", dir = base + ".tmp", outFile = base + ".out";
    std::ofstream(file) << g.text;
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        execl(SATFOLIO_BIN, SATFOLIO_BIN, file.c_str(), "-n", "2", "--proof", "--tmpdir", dir.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Both solvers run, and their proofs have grown.
    std::vector<pid_t> solvers;
    for (int i = 0; i < 1000 && (solvers.size() < 2 || bytes_held_in(pid, dir) == 0); ++i) {
        usleep(10000);
        solvers = children_of(pid);
    }
    EXPECT_EQ(solvers.size(), 2u);
    EXPECT_GT(bytes_held_in(pid, dir), 0);
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    std::stringstream out;
    out << std::ifstream(outFile).rdbuf();
    EXPECT_EQ(out.str().find("\ns "), std::string::npos) << "the race ended before the kill:\n"
                                                       << out.str();
    for (pid_t p : solvers) {
        for (int i = 0; i < 100 && !process_gone(p); ++i)
            usleep(20000);
        EXPECT_TRUE(process_gone(p)) << "solver " << p << " survived satfolio";
    }
    DIR *d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr);
    std::vector<std::string> left;
    while (dirent *e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") left.push_back(e->d_name);
    closedir(d);
    EXPECT_TRUE(left.empty()) << left.size() << " files left, the first " << left[0];
    rmdir(dir.c_str());
    std::remove(file.c_str());
    std::remove(outFile.c_str());
}

#if defined(MPIRUN_BIN)
// Lets mpirun run as root and with more ranks than cores. Open MPI leaves its
// own start-up allocations unreleased (in its plug-ins, unloaded by then, so
// they cannot be suppressed by name); satfolio's code is leak-checked by the
// local runs, which share all of it but the MPI part. Returns ASAN_OPTIONS as
// it was, for restore_asan.
std::string allow_mpirun() {
    setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
    setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
    setenv("OMPI_MCA_rmaps_base_oversubscribe", "1", 1);
    const std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    setenv("ASAN_OPTIONS", (asan + ":detect_leaks=0").c_str(), 1);
    return asan;
}

void restore_asan(const std::string &asan) { setenv("ASAN_OPTIONS", asan.c_str(), 1); }

// mpirun -np RANKS satfolio --mpi ARGS...
RunOutcome mpirun(int ranks, const std::vector<std::string> &args) {
    std::vector<std::string> argv = {MPIRUN_BIN,      "-np",        std::to_string(ranks),
                                     "--oversubscribe", SATFOLIO_BIN, "--mpi"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, 120);
}
#endif

// Two ranks, each with one configuration; in the last case (on the formula as
// given) rank 0's solver never answers, so the answer comes from rank 1 and
// rank 0 must stop its child.
TEST_F(FakeSolvers, MpiRunWithTwoRanks) {
#if !defined(MPIRUN_BIN)
    GTEST_SKIP() << "OpenMPI not found at build time: the MPI mode is not tested";
#else
    const std::string asan = allow_mpirun();
    RunOutcome refused = run_program(
        {MPIRUN_BIN, "-np", "2", "--oversubscribe", SATFOLIO_BIN, kSatFile, "-n", "1"}, 120);
    EXPECT_NE(refused.exitStatus, 0) << refused.out << refused.err;
    EXPECT_EQ(refused.out.find("s SATISFIABLE"), std::string::npos) << refused.out;
    EXPECT_NE(refused.err.find("without --mpi"), std::string::npos) << refused.err;
    for (const std::string &file : {kSatFile, kUnsatFile}) {
        RunOutcome r = mpirun(2, {file, "--proof"});
        expect_answer(file, r, file == kSatFile ? Verdict::Sat : Verdict::Unsat);
    }
    RunOutcome r =
        mpirun(2, {kSatFile, "--no-preprocess", "--configs", "crandelvox-s0,velmora", "--grace",
                   "0.3", "--crandelvox", kFakes + "stubborn.sh", "--velmora", kFakes + "late.sh"});
    expect_answer(kSatFile, r, Verdict::Sat);
    EXPECT_NE(r.out.find("c winner velmora (velmora) on rank 1 after"), std::string::npos)
        << r.out << r.err;
    EXPECT_EQ(r.out.find("satprep"), std::string::npos) << r.out;
    expect_all_gone(2);
    restore_asan(asan);
#endif
}

// ---- satfolio --cube ----

// A generated formula written to a file of the test's own (named by the
// process, so that the tests of two builds running at once keep apart).
std::string family_file(const std::string &family, int size, uint64_t seed, GeneratedCnf *g) {
    std::string error;
    EXPECT_TRUE(generate_family(family, size, seed, g, &error)) << error;
    const std::string path = testing::TempDir() + "cube-" + family + "-" + std::to_string(size) +
                             "-" + std::to_string(seed) + "-" + std::to_string(getpid()) + ".cnf";
    std::ofstream(path) << format_cnf(g->formula);
    return path;
}

std::string read_whole(const std::string &path) {
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// The answer checks against the original formula and, for UNSATISFIABLE, the
// proof satfolio kept checks here too, against the original; `cubed`: the
// parts answered, not satprep alone.
void expect_cube_answer(const std::string &file, const std::string &proofFile, const RunOutcome &r,
                        Verdict expected, bool cubed = true) {
    expect_answer(file, r, expected);
    EXPECT_EQ(r.out.find("c cubes: ") != std::string::npos, cubed) << r.out;
    if (expected != Verdict::Unsat) return;
    EXPECT_NE(r.out.find("proof verified"), std::string::npos) << r.out;
    DratResult d = check_drat(read_formula(file), read_whole(proofFile), DratMode::Backward);
    EXPECT_TRUE(d.verified) << file << ": " << drat_summary(d);
}

// Every family both ways (structured UNSAT, planted SAT), each by one of the
// two programs, every cube depth from the whole formula to many parts, the
// parts alone answering (pigeonhole cut too, no uncut run beside). The
// cubes are cut from satprep's output: models are extended, and satprep's
// proof followed by the parts' combined one mapped back checks against the
// original. satprep deciding alone answers; a satprep that fails, or none
// (--no-preprocess), leaves the original formula to cut.
TEST(SatfolioCube, VerdictsModelsAndCombinedProofsOverGeneratedFamilies) {
    struct Case {
        const char *family;
        int size;
        Verdict expected;
        const char *line; // in the c lines
        std::vector<std::string> options;
    };
    const char *simplified = "on cubes of satprep's output";
    const char *decided = "winner satprep, the simplification alone";
    const char *failed = "satprep failed, conquering the original formula: satprep ended with "
                         "killed by signal 11";
    const Case cases[] = {
        {"php", 6, Verdict::Unsat, simplified, {}},
        {"php-fit", 7, Verdict::Sat, simplified, {}},
        {"parity-odd", 16, Verdict::Unsat, decided, {}},
        {"parity-even", 30, Verdict::Sat, simplified, {}},
        {"factor-prime", 14, Verdict::Unsat, simplified, {}},
        {"factor-semi", 16, Verdict::Sat, simplified, {}},
        {"addmiter", 4, Verdict::Unsat, decided, {}},
        {"addmiter-bug", 6, Verdict::Sat, decided, {}},
        {"plant3", 120, Verdict::Sat, simplified, {}},
        {"color", 40, Verdict::Sat, simplified, {}},
        {"multmiter", 3, Verdict::Unsat, simplified, {}},
        {"multmiter", 3, Verdict::Unsat, ") on cubes after", {"--no-preprocess"}},
        {"factor-prime", 12, Verdict::Unsat, failed, {"--satprep", kFakes + "crash.sh"}},
        {"php-fit", 6, Verdict::Sat, failed, {"--satprep", kFakes + "crash.sh"}},
    };
    const std::string proof = testing::TempDir() + "cube-proof-" + std::to_string(getpid()) + ".drat";
    int row = 0;
    for (const Case &c : cases) {
        GeneratedCnf g;
        const std::string file = family_file(c.family, c.size, 1, &g);
        const char *config = row % 2 == 0 ? "velmora" : "crandelvox-s0";
        const std::string depth = std::to_string(row % 4 * 2); // 0, 2, 4, 6
        ++row;
        SCOPED_TRACE(std::string(c.family) + " with " + config + ", depth " + depth + ": " +
                     c.line);
        std::vector<std::string> args = {
            file,     "--cube", "--proof",     "--configs", config, "--cube-depth", depth,
            "--jobs", "2",      "--proof-out", proof,       "-t",   "100", "--uncut-budget", "0",
            "--cube-min-shrink", "0"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        std::remove(proof.c_str());
        RunOutcome r = satfolio(args);
        expect_cube_answer(file, proof, r, c.expected, c.line != decided);
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
        std::remove(file.c_str());
    }
    std::remove(proof.c_str());
}

// Small random formulas of either answer, cut from satprep's output and from
// the formula as given: the verdict is brute force's.
TEST(SatfolioCube, VerdictsAgreeWithBruteForce) {
    const std::string proof = testing::TempDir() + "cube-proof-small-" + std::to_string(getpid()) + ".drat";
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        GeneratedCnf g;
        const std::string file = family_file("rand3", 20, seed, &g);
        Model model;
        const Verdict truth = brute_force_solve(g.formula, &model);
        for (const char *prep : {"--no-preprocess", ""}) {
            std::vector<std::string> args = {
                file,           "--cube",    "--proof",
                "--cube-depth", "3",         "--proof-out",
                proof,          "--configs", seed % 2 ? "velmora" : "crandelvox-s0",
                "--uncut-budget", "0"};
            if (*prep) args.push_back(prep);
            RunOutcome r = satfolio(args);
            SCOPED_TRACE("seed " + std::to_string(seed) + " " + prep);
            expect_cube_answer(file, proof, r, truth,
                               r.out.find("winner satprep") == std::string::npos);
        }
        std::remove(file.c_str());
    }
    std::remove(proof.c_str());
}

// The cubes file holds the formula's clauses and cubes that leave out no
// model: every assignment that satisfies the formula agrees with some cube
// (the cubes dropped as refuted had none).
TEST(SatfolioCube, CubesInIncrementalFormMissNoModel) {
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        GeneratedCnf g;
        const std::string file = family_file(seed % 2 ? "plant3" : "rand3", 16, seed, &g);
        const std::string cubes = file + ".icnf";
        RunOutcome r = satfolio({file, "--cubes-out", cubes, "--cube-depth", "4"});
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        std::istringstream in(read_whole(cubes));
        std::string line;
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, "p inccnf");
        std::string clauses;
        std::vector<std::vector<int>> cubeList;
        while (std::getline(in, line)) {
            if (!line.starts_with("a ")) {
                clauses += line + "\n";
                continue;
            }
            std::istringstream lits(line.substr(2));
            std::vector<int> cube;
            for (int lit; lits >> lit && lit != 0;)
                cube.push_back(lit);
            cubeList.push_back(cube);
        }
        const std::string cnf = format_cnf(g.formula);
        EXPECT_EQ(clauses, cnf.substr(cnf.find('\n') + 1));
        const CnfFormula &f = g.formula;
        int models = 0;
        for (uint32_t bits = 0; bits < (1u << f.varsNum); ++bits) {
            auto value = [bits](int lit) {
                bool v = bits >> ((lit > 0 ? lit : -lit) - 1) & 1;
                return lit > 0 ? v : !v;
            };
            bool sat = true;
            for (int c = 0; sat && c < clause_count(f); ++c) {
                bool any = false;
                for (uint32_t k = f.clauseStart[c]; k < f.clauseStart[c + 1]; ++k)
                    any |= value(f.lits[k]);
                sat = any;
            }
            if (!sat) continue;
            ++models;
            bool covered = false;
            for (const auto &cube : cubeList)
                covered |= std::all_of(cube.begin(), cube.end(), value);
            EXPECT_TRUE(covered) << "seed " << seed << ": model " << bits << " in no cube";
        }
        if (seed % 2) {
            EXPECT_GT(models, 0); // planted: satisfiable
        }
        std::remove(file.c_str());
        std::remove(cubes.c_str());
    }
}

// Where one value of every variable barely shrinks the formula (pigeonhole:
// a pigeon kept out of one hole), the cuber does not cut and the formula is
// solved whole; a random formula with the same settings is cut. Both
// answers, and the proofs, check against the original.
TEST(SatfolioCube, NoCutWhereOneSideBarelyShrinks) {
    const std::string proof = testing::TempDir() + "cube-nocut-" + std::to_string(getpid()) + ".drat";
    struct Case {
        const char *family;
        int size;
        bool cut;
    };
    for (const Case &c : {Case{"php", 7, false}, Case{"php-fit", 7, false},
                          Case{"factor-prime", 12, true}, Case{"plant3", 100, true}}) {
        GeneratedCnf g;
        const std::string file = family_file(c.family, c.size, 1, &g);
        SCOPED_TRACE(c.family);
        std::remove(proof.c_str());
        RunOutcome r = satfolio({file, "--cube", "--proof", "--proof-out", proof, "--cube-depth",
                                 "4", "--jobs", "2", "--no-preprocess"});
        expect_cube_answer(file, proof, r, g.known);
        EXPECT_EQ(r.out.find("c cut into 1 parts") == std::string::npos, c.cut) << r.out;
        // A formula left whole is not run twice.
        EXPECT_EQ(r.out.find("the uncut formula runs first") != std::string::npos, c.cut) << r.out;
        EXPECT_EQ(r.out.find(", uncut ") != std::string::npos, c.cut) << r.out;
        std::remove(file.c_str());
    }
    std::remove(proof.c_str());
}

// A part the cuber left whole because nothing shrinks it on both sides would
// be left whole again: it has no budget to pass, however long it runs.
TEST_F(FakeSolvers, CubeAPartLeftWholeIsNotStoppedAtTheBudget) {
    GeneratedCnf g;
    const std::string file = family_file("php", 6, 1, &g);
    const std::string proof = testing::TempDir() + "cube-whole-" + std::to_string(getpid()) + ".drat";
    setenv("FAKE_CLAUSES", std::to_string(clause_count(g.formula)).c_str(), 1);
    // The fake answers the uncut formula after a second, past the budget.
    RunOutcome r = satfolio({file, "--cube", "--proof", "--proof-out", proof, "--part-budget", "0.3",
                             "--cube-depth", "3", "--configs", "velmora", "--velmora",
                             kFakes + "late-uncut.sh", "--no-preprocess"});
    unsetenv("FAKE_CLAUSES");
    expect_cube_answer(file, proof, r, Verdict::Unsat);
    EXPECT_NE(r.out.find("c cut into 1 parts"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("past its budget"), std::string::npos) << r.out;
    std::remove(file.c_str());
    std::remove(proof.c_str());
}

// A formula that is cut still runs whole first, beside the parts, for its
// processor-time budget: on a small formula the uncut run answers, and its
// proof alone (what the parts' proofs had added is dropped) is the proof;
// an uncut run that never answers is stopped once the parts have answered.
TEST_F(FakeSolvers, CubeTheUncutFormulaRunsBesideTheParts) {
    const std::string proof = testing::TempDir() + "cube-uncut-" + std::to_string(getpid()) + ".drat";
    for (const char *family : {"php", "php-fit"}) {
        GeneratedCnf g;
        const std::string file = family_file(family, 6, 1, &g);
        setenv("FAKE_CLAUSES", std::to_string(clause_count(g.formula)).c_str(), 1);
        for (const char *fake : {"late-uncut.sh", "stubborn-uncut.sh"}) {
            const bool wins = std::string(fake) == "late-uncut.sh";
            SCOPED_TRACE(std::string(family) + " " + fake);
            std::remove(proof.c_str());
            RunOutcome r = satfolio({file, "--cube", "--proof", "--proof-out", proof, "--cube-depth",
                                     "3", "--cube-min-shrink", "0", "--jobs", "2", "--grace", "0.3",
                                     "--configs", "velmora", "--velmora", kFakes + fake,
                                     "--no-preprocess"});
            expect_cube_answer(file, proof, r, g.known);
            EXPECT_NE(r.out.find("c the uncut formula runs first, for at most 1 s"),
                      std::string::npos)
                << r.out;
            // The uncut run answers after parts have, whose proofs were in
            // the combined proof already.
            if (wins && g.known == Verdict::Unsat) {
                const size_t uncut = r.out.find("c the uncut formula UNSATISFIABLE");
                EXPECT_NE(uncut, std::string::npos) << r.out;
                EXPECT_LT(r.out.find("c part "), uncut) << r.out;
            }
            if (!wins) {
                EXPECT_EQ(r.out.find("c the uncut formula"), r.out.find("c the uncut formula runs"))
                    << r.out;
            }
            expect_all_gone(1);
        }
        unsetenv("FAKE_CLAUSES");
        std::remove(file.c_str());
    }
    std::remove(proof.c_str());
}

// One part is SATISFIABLE, the others never answer (and ignore SIGTERM):
// the SATISFIABLE part wins and every other part's processes are gone.
TEST_F(FakeSolvers, CubeASatisfiablePartStopsTheRest) {
    GeneratedCnf g;
    const std::string file = family_file("php-fit", 5, 1, &g);
    RunOutcome r = satfolio({file, "--cube", "--cube-depth", "3", "--jobs", "8", "--grace", "0.3",
                             "--configs", "velmora", "--velmora", kFakes + "sat-or-stubborn.sh",
                             "--uncut-budget", "0", "--cube-min-shrink", "0"});
    expect_answer(file, r, Verdict::Sat);
    EXPECT_NE(r.out.find("SATISFIABLE after"), std::string::npos) << r.out;
    expect_all_gone(2);
    std::remove(file.c_str());
}

// The uncut formula never gets an answer: past its budget it is cut again,
// its parts are solved, and the combined proof still checks.
TEST_F(FakeSolvers, CubeAPartPastItsBudgetIsCutAgain) {
    for (const char *family : {"php", "php-fit"}) {
        GeneratedCnf g;
        const std::string file = family_file(family, 5, 1, &g);
        const std::string proof = testing::TempDir() + "cube-resplit-" + std::to_string(getpid()) + ".drat";
        setenv("FAKE_CLAUSES", std::to_string(clause_count(g.formula)).c_str(), 1);
        // The fake knows the uncut formula by its clause count: not simplified.
        RunOutcome r =
            satfolio({file, "--cube", "--proof", "--cube-depth", "0", "--part-budget", "1",
                      "--grace", "0.3", "--proof-out", proof, "--configs", "velmora", "--velmora",
                      kFakes + "stubborn-uncut.sh", "--no-preprocess", "--cube-min-shrink", "0"});
        unsetenv("FAKE_CLAUSES");
        SCOPED_TRACE(family);
        expect_cube_answer(file, proof, r, g.known);
        EXPECT_NE(r.out.find("past its budget after"), std::string::npos) << r.out;
        expect_all_gone(2);
        std::remove(file.c_str());
        std::remove(proof.c_str());
    }
}

// The time limit and SIGINT stop every part: UNKNOWN, nothing left running.
TEST_F(FakeSolvers, CubeTimeLimitAndSigintStopEveryPart) {
    GeneratedCnf g;
    const std::string file = family_file("php", 5, 1, &g);
    const std::vector<std::string> options = {
        file,      "--cube", "--cube-depth", "2",       "--jobs",    "4",
        "--grace", "0.3",    "--configs",    "velmora", "--velmora", kFakes + "stubborn.sh",
        "--cube-min-shrink", "0"};
    std::vector<std::string> limited = options;
    limited.insert(limited.end(), {"-t", "1"});
    RunOutcome r = satfolio(limited);
    EXPECT_EQ(r.exitStatus, 0) << r.out;
    EXPECT_NE(r.out.find("time limit of 1 s reached"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("s UNKNOWN\n"), std::string::npos) << r.out;
    expect_all_gone(4);

    std::remove(pidFile_.c_str());
    const std::string outFile = testing::TempDir() + "cube-sig-out-" + std::to_string(getpid());
    std::vector<std::string> args = {SATFOLIO_BIN};
    args.insert(args.end(), options.begin(), options.end());
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 500 && fake_pids().size() < 8; ++i)
        usleep(10000);
    ASSERT_GE(fake_pids().size(), 8u);
    kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string out = read_whole(outFile);
    EXPECT_NE(out.find("stopped by SIGINT"), std::string::npos) << out;
    EXPECT_NE(out.find("s UNKNOWN\n"), std::string::npos) << out;
    expect_all_gone(8);
    std::remove(outFile.c_str());
    std::remove(file.c_str());
}

// Three ranks: rank 0 simplifies, keeps the queue and runs parts, the others
// ask for them; answers and the combined proof check against the original, and after a SATISFIABLE
// part (or the uncut formula, run beside the parts) no never-answering part is left on any rank.
TEST_F(FakeSolvers, CubeMpiRunWithThreeRanks) {
#if !defined(MPIRUN_BIN)
    GTEST_SKIP() << "OpenMPI not found at build time: the MPI mode is not tested";
#else
    setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
    setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
    setenv("OMPI_MCA_rmaps_base_oversubscribe", "1", 1);
    const std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    setenv("ASAN_OPTIONS", (asan + ":detect_leaks=0").c_str(), 1);
    auto mpi = [](std::vector<std::string> args) {
        std::vector<std::string> argv = {MPIRUN_BIN,   "-np",   "3",     "--oversubscribe",
                                         SATFOLIO_BIN, "--mpi", "--cube"};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_program(argv, 120);
    };
    const std::string proof = testing::TempDir() + "cube-mpi-" + std::to_string(getpid()) + ".drat";
    // Cut from satprep's output, whose text every rank gets; the adder miter
    // satprep decides alone.
    for (const char *family : {"php", "php-fit", "addmiter"}) {
        GeneratedCnf g;
        const bool cubed = std::string(family) != "addmiter";
        const std::string file = family_file(family, cubed ? 6 : 4, 1, &g);
        SCOPED_TRACE(family);
        RunOutcome r = mpi({file, "--proof", "--proof-out", proof, "--cube-depth", "4",
                            "--cube-min-shrink", "0", "--uncut-budget", "0"});
        expect_cube_answer(file, proof, r, g.known, cubed);
        EXPECT_NE(r.out.find(cubed ? "on cubes of satprep's output" : "winner satprep"),
                  std::string::npos)
            << r.out;
        std::remove(file.c_str());
    }
    GeneratedCnf g;
    const std::string file = family_file("php-fit", 5, 1, &g);
    RunOutcome r = mpi({file, "--cube-depth", "3", "--jobs", "6", "--grace", "0.3", "--configs",
                        "velmora", "--velmora", kFakes + "sat-or-stubborn.sh", "--cube-min-shrink",
                        "0"});
    expect_answer(file, r, Verdict::Sat);
    expect_all_gone(2);
    std::remove(file.c_str());
    std::remove(proof.c_str());
    setenv("ASAN_OPTIONS", asan.c_str(), 1);
#endif
}

// ---- satfolio simplifying first ----

// The names left in `dir`.
std::vector<std::string> names_in(const std::string &dir) {
    std::vector<std::string> names;
    DIR *d = opendir(dir.c_str());
    while (dirent *e = d ? readdir(d) : nullptr)
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            names.push_back(e->d_name);
    if (d) closedir(d);
    return names;
}

// Structured files satprep shrinks but does not decide, raced by each
// program on its output: a model is extended and checked against the
// original (here again), a refutation counts only with satprep's proof and the
// mapped one verified against the original; satprep's files are removed.
TEST(SatfolioPrep, RacesOnTheSimplifiedFormulaWithAnswersCheckedAgainstTheOriginal) {
    struct Case {
        const char *family;
        int size;
        Verdict expected;
    };
    const Case cases[] = {{"factor-semi", 16, Verdict::Sat},
                          {"factor-prime", 16, Verdict::Unsat},
                          {"multmiter", 5, Verdict::Unsat},
                          {"parity-even", 30, Verdict::Sat}};
    const std::string tmp = testing::TempDir() + "satfolio-prep-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    for (const Case &c : cases)
        for (const char *config : {"velmora", "crandelvox-s0"}) {
            GeneratedCnf g;
            const std::string file = family_file(c.family, c.size, 1, &g);
            SCOPED_TRACE(std::string(c.family) + " with " + config);
            RunOutcome r =
                satfolio({file, "--proof", "--configs", config, "--tmpdir", tmp, "-t", "100"});
            expect_answer(file, r, c.expected);
            EXPECT_NE(r.out.find("c satprep left "), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("c winner " + std::string(config) + " ("), std::string::npos)
                << r.out;
            EXPECT_NE(r.out.find(c.expected == Verdict::Sat ? "on satprep's output after"
                                                            : "proof verified"),
                      std::string::npos)
                << r.out;
            std::remove(file.c_str());
        }
    EXPECT_TRUE(names_in(tmp).empty()) << names_in(tmp).size() << " files left in " << tmp;
    rmdir(tmp.c_str());
}

// Adder miters satprep decides alone: its model is checked against the
// original, its refutation only once its own proof checks; a bogus proof of
// satprep's is rejected and the original is raced instead. A satprep that
// cannot run or crashes leaves the race on the original, with a line saying
// so; --no-preprocess does not run it at all.
TEST(SatfolioPrep, SatprepDecidingFailingOrSkipped) {
    setenv("REAL_SATPREP", SATPREP_BIN, 1);
    struct Case {
        const char *family;
        Verdict expected;
        std::vector<std::string> options;
        const char *line; // in the c lines
    };
    const Case cases[] = {
        {"addmiter", Verdict::Unsat, {"--proof"}, "winner satprep, the simplification alone"},
        {"addmiter-bug", Verdict::Sat, {}, "winner satprep, the simplification alone"},
        {"addmiter", Verdict::Unsat, {"--proof", "--satprep", kFakes + "bad-prep-proof.sh"},
         "satprep failed, racing the original formula: satprep's proof was rejected"},
        {"addmiter-bug", Verdict::Sat, {"--satprep", kFakes + "crash.sh"},
         "satprep failed, racing the original formula: satprep ended with killed by signal 11"},
        {"addmiter", Verdict::Unsat, {"--satprep", "/nonexistent/satprep"},
         "satprep failed, racing the original formula: cannot run /nonexistent/satprep"},
    };
    for (const Case &c : cases) {
        GeneratedCnf g;
        // 4 bits: small enough that satprep decides both miters alone.
        const std::string file = family_file(c.family, 4, 1, &g);
        std::vector<std::string> args = {file, "-n", "2"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(std::string(c.family) + " " + c.line);
        RunOutcome r = satfolio(args);
        expect_answer(file, r, c.expected);
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
        if (c.expected == Verdict::Unsat && !c.options.empty() && c.options[0] == "--proof") {
            EXPECT_NE(r.out.find("proof verified"), std::string::npos) << r.out;
        }
        RunOutcome plain = satfolio({file, "-n", "2", "--no-preprocess"});
        expect_answer(file, plain, c.expected);
        EXPECT_EQ(plain.out.find("satprep"), std::string::npos) << plain.out;
        std::remove(file.c_str());
    }
    unsetenv("REAL_SATPREP");
}

// A model that does not extend back (satprep's --extend fails) is not
// printed: the original is raced instead, and its answer checks.
TEST(SatfolioPrep, AModelThatDoesNotExtendSendsTheRaceToTheOriginal) {
    setenv("REAL_SATPREP", SATPREP_BIN, 1);
    GeneratedCnf g;
    const std::string file = family_file("factor-semi", 16, 1, &g);
    RunOutcome r = satfolio({file, "--configs", "velmora", "--satprep", kFakes + "bad-extend.sh"});
    expect_answer(file, r, Verdict::Sat);
    EXPECT_NE(r.out.find("does not extend to the original formula, racing the original: satprep "
                         "--extend ended with exit status 1"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("c winner velmora (velmora) after"), std::string::npos) << r.out;
    std::remove(file.c_str());
    unsetenv("REAL_SATPREP");
}

// Over MPI rank 0 alone simplifies; the other ranks race its output, check
// their proofs mapped back against the original on their own host, and rank
// 0 extends and checks the winner's model. With velmora stubborn on rank 0,
// the answer must come from another rank; a model that does not extend sends
// every rank to the original; satprep's own decision ends the job at once.
TEST_F(FakeSolvers, MpiRunSimplifiesOnceOnRankZero) {
#if !defined(MPIRUN_BIN)
    GTEST_SKIP() << "OpenMPI not found at build time: the MPI mode is not tested";
#else
    const std::string asan = allow_mpirun();
    setenv("REAL_SATPREP", SATPREP_BIN, 1);
    const std::string tmp = testing::TempDir() + "satfolio-mpi-prep-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    struct Case {
        const char *family;
        int size;
        Verdict expected;
        bool rankZeroStubborn; // velmora on rank 0 never answers
        std::vector<std::string> options;
        std::vector<const char *> lines; // in the c lines
    };
    const Case cases[] = {
        {"factor-semi", 16, Verdict::Sat, false, {"--proof"},
         {"c rank 0: satprep left ", ", on satprep's output after", "model verified"}},
        {"factor-prime", 16, Verdict::Unsat, true, {"--proof"},
         {"c rank 0: satprep left ", ", on satprep's output after", "proof verified"}},
        {"factor-semi", 16, Verdict::Sat, true, {},
         {"c rank 0: satprep left ", ", on satprep's output after", "model verified"}},
        {"factor-semi", 16, Verdict::Sat, false, {"--satprep", kFakes + "bad-extend.sh"},
         {"does not extend to the original formula, racing the original", "model verified"}},
        {"addmiter", 4, Verdict::Unsat, false, {"--proof"},
         {"winner satprep, the simplification alone", "proof verified"}},
        {"factor-prime", 16, Verdict::Unsat, false, {"--no-preprocess", "--proof"},
         {"proof verified"}},
    };
    for (const Case &c : cases) {
        GeneratedCnf g;
        const std::string file = family_file(c.family, c.size, 1, &g);
        std::vector<std::string> args = {file, "--tmpdir", tmp};
        args.insert(args.end(), c.options.begin(), c.options.end());
        if (c.rankZeroStubborn)
            args.insert(args.end(), {"--configs", "velmora,crandelvox-s0,crandelvox-s2",
                                     "--velmora", kFakes + "stubborn.sh", "--grace", "0.3"});
        SCOPED_TRACE(std::string(c.family) + " " + c.lines[0]);
        RunOutcome r = mpirun(3, args);
        expect_answer(file, r, c.expected);
        for (const char *line : c.lines)
            EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out << r.err;
        // Only rank 0 runs satprep.
        EXPECT_EQ(r.err.find("satprep left"), std::string::npos) << r.err;
        if (c.rankZeroStubborn) {
            EXPECT_EQ(r.out.find("on rank 0"), std::string::npos) << r.out;
        }
        if (!c.options.empty() && c.options[0] == "--no-preprocess") {
            EXPECT_EQ(r.out.find("satprep"), std::string::npos) << r.out;
        }
        std::remove(file.c_str());
    }
    expect_all_gone(2);
    EXPECT_TRUE(names_in(tmp).empty()) << names_in(tmp).size() << " files left in " << tmp;
    rmdir(tmp.c_str());
    unsetenv("REAL_SATPREP");
    restore_asan(asan);
#endif
}

} // namespace
