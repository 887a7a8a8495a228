// The differential and benchmark-answer runners must pass a right solver and
// catch a wrong one, with a command that reproduces the failure.
#include <unistd.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A status of -1 means that the command could not be launched or did not exit normally; out holds
// stdout and stderr interleaved.
struct Result {
  int status;
  std::string out;
};

// The command goes through the shell, which splits it into words and applies the redirection that
// folds stderr into the captured output.
Result run(const std::string& command) {
  Result r{-1, ""};
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t got;
  while ((got = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, got);
  // The loop has read to end of file by now. Closing the pipe earlier could kill a child that is
  // still writing, and its status would then be lost.
  int rc = pclose(p);
  // pclose returns an encoded wait status, not the exit code, so it must be decoded before the
  // tests compare it with 0 or 1.
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return r;
}

const std::string kFixtures = TOOLS_FIXTURES_DIR;

class Runners : public testing::Test {
 protected:
  // Set in this process's environment so that the programs started by run() inherit it; the final
  // 1 replaces a value already present.
  void SetUp() override { setenv("SATBRUTE", SATBRUTE_BIN, 1); }
  // The process id keeps test processes running at the same time out of each other's kept files;
  // tests within one process share the path.
  std::string keep_ = testing::TempDir() + "satdiff-runner-test_" + std::to_string(getpid());
};

TEST_F(Runners, DifferentialPassesARightSolver) {
  Result r = run(std::string(SATDIFF_BIN) + " --velmora " + kFixtures + "/brute-solver.sh --seeds 0:40 --keep " + keep_);
  EXPECT_EQ(r.status, 0) << r.out;
  // Forty seeds give 80 checked answers, two for each seed, so a runner that silently skipped work
  // would fail here as well.
  EXPECT_NE(r.out.find("answers checked: 80, disagreements without a reference: 0, failures: 0"), std::string::npos)
      << r.out;
}

TEST_F(Runners, DifferentialCatchesAWrongSolverAndShrinksTheFormula) {
  Result r = run(std::string(SATDIFF_BIN) + " --velmora " + kFixtures + "/always-unsat.sh --seeds 0:10 --keep " + keep_);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("answered UNSAT, known answer SAT"), std::string::npos) << r.out;
  // The match stops at the seed number, so the test does not depend on which seed fails first.
  EXPECT_NE(r.out.find("reproduce: " + kFixtures + "/always-unsat.sh " + keep_ + "/seed-"), std::string::npos) << r.out;
  // Any satisfiable formula fails this solver, so shrinking ends at no clause at all.
  EXPECT_NE(r.out.find("shrunk to 0 clauses"), std::string::npos) << r.out;
}

TEST_F(Runners, DifferentialWantsAProofOfEveryUnsatAnswer) {
  // The brute force answers right but writes no proof; seed 6 is unsatisfiable.
  Result r = run(std::string(SATDIFF_BIN) + " --velmora " + kFixtures + "/brute-solver.sh --proof --seeds 6:1 --keep " +
                 keep_);
  // Without --proof this solver passes the seeds of the first test, so the failure here has to
  // come from the proof requirement.
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("UNSAT without a readable proof"), std::string::npos) << r.out;
  // The reproducing command has to carry the proof option too, or rerunning it would not show this
  // failure.
  EXPECT_NE(r.out.find("-proof " + keep_ + "/seed-"), std::string::npos) << r.out;
}

TEST_F(Runners, DifferentialThroughSatprepChecksAgainstTheOriginal) {
  // The real satprep: models extended and proofs combined check against the original.
  Result good = run(std::string(SATDIFF_BIN) + " --velmora " + VELMORA_BIN + " --crandelvox " + CRANDELVOX_BIN +
                    " --satprep " + SATPREP_BIN + " --proof --seeds 0:30 --keep " + keep_);
  EXPECT_EQ(good.status, 0) << good.out;
  EXPECT_NE(good.out.find("satprep+   30 runs"), std::string::npos) << good.out;
  // The pattern spans a line break, tying the zero wrong count to the line just before the
  // summary. The 150 answers are five for each of the 30 seeds.
  EXPECT_NE(good.out.find(" 0 wrong\n  answers checked: 150,"), std::string::npos) << good.out;
  // A satprep that drops the clauses it leaves is caught on the original.
  setenv("REAL_SATPREP", SATPREP_BIN, 1);
  Result bad = run(std::string(SATDIFF_BIN) + " --velmora " + VELMORA_BIN + " --satprep " + kFixtures +
                   "/clause-losing-satprep.sh --seeds 0:30 --keep " + keep_);
  // run() returns only after its child has ended, so the variable can go now; left set, it would
  // leak into later tests of this process.
  unsetenv("REAL_SATPREP");
  EXPECT_EQ(bad.status, 1) << bad.out;
  EXPECT_NE(bad.out.find("through satprep: the extended model"), std::string::npos) << bad.out;
}

TEST_F(Runners, DifferentialFailsClearlyWithoutTheProgram) {
  // A missing program must end in a failing status and a message naming it, not in a run that
  // passes because nothing was checked.
  Result r = run(std::string(SATDIFF_BIN) + " --crandelvox /nonexistent/crandelvox --seeds 0:1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("crandelvox is not built"), std::string::npos) << r.out;
}

TEST_F(Runners, BenchAnswersCountRightAndWrong) {
  Result good = run(std::string(SATBENCH_BIN) + " --velmora " + kFixtures + "/brute-solver.sh --bench " + kFixtures +
                    "/bench --limit 5");
  EXPECT_EQ(good.status, 0) << good.out;
  EXPECT_NE(good.out.find("2 files: 2 correct (1 SAT, 1 UNSAT), 0 wrong"), std::string::npos) << good.out;

  Result bad = run(std::string(SATBENCH_BIN) + " --velmora " + kFixtures + "/always-unsat.sh --bench " + kFixtures +
                   "/bench --limit 5");
  // The solver is right on the unsatisfiable file by luck, so one correct answer remains, yet a
  // single wrong one is enough for status 1.
  EXPECT_EQ(bad.status, 1) << bad.out;
  EXPECT_NE(bad.out.find("WRONG velmora three_of_four.cnf: answered UNSAT, known answer SAT"), std::string::npos)
      << bad.out;
  EXPECT_NE(bad.out.find("2 files: 1 correct (0 SAT, 1 UNSAT), 1 wrong"), std::string::npos) << bad.out;
}

}  // namespace
