// The answer checker on hand-made right and wrong outputs of both programs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "answer_check.h"

namespace {

std::string fixture(const std::string& name) { return std::string(TOOLS_FIXTURES_DIR) + "/" + name; }

// A failed read is recorded as a test failure but does not stop the caller, which goes on with
// whatever the formula holds.
CnfFormula load(const std::string& name) {
  CnfFormula f;
  std::string error;
  EXPECT_TRUE(read_cnf_file(fixture(name).c_str(), &f, &error)) << error;
  return f;
}

// Binary mode hands the checker the bytes as stored. A file that cannot be opened gives an empty
// string, with no failure raised here.
std::string slurp(const std::string& name) {
  std::ifstream in(fixture(name), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One program output together with the exit status it came with, and what check_answer must make
// of the pair.
struct Case {
  const char* what;
  const char* cnf;
  const char* output;
  // A negative value stands for death by a signal: -11 must be reported as "signal 11".
  int exitStatus;
  Verdict expected;     // known answer given to the checker
  bool consistent;
  const char* problem;  // a piece of the reason when not consistent
};

// The table arrives as a pointer, so its length has to be passed along. A mismatch does not end
// the loop, and the trace names the row that caused it.
void run_cases(OutputFormat format, const Case* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    CheckResult r = check_answer(load(c.cnf), format, c.output, c.exitStatus, c.expected);
    EXPECT_EQ(r.consistent, c.consistent) << r.problem;
    if (!c.consistent) {
      // Matched as a substring, so a row fixes only the telling part of the reason and the rest of
      // the wording may change.
      EXPECT_NE(r.problem.find(c.problem), std::string::npos) << r.problem;
    }
  }
}

// In the expected column this means that no answer is known beforehand, so the checker has only
// the output, the exit status and the formula to go by.
constexpr Verdict kNone = Verdict::Unknown;
// The rows depend on the clause order and variable count of these fixtures. In the first, clause 3
// is -2 -3 and variable 4 is the last one, so a literal 5 is out of range.
const char* const kF = "three_of_four.cnf";
const char* const kU = "unsat.cnf";

// The accepted rows pair SAT with exit status 10, UNSAT with 20 and UNKNOWN with 0, and UNKNOWN
// passes even where the answer is known to be SAT. Model literals may come in any order. The model
// 1 2 3 4 makes both 2 and 3 true, so clause 3, -2 -3, is false.
TEST(AnswerCheck, VelmoraOutputs) {
  const Case cases[] = {
      {"right model", kF, "c banner\ns SATISFIABLE\nv 1 -2 3 4 0\nc Time=0\n", 10, kNone, true, ""},
      {"right model, known answer", kF, "s SATISFIABLE\nv -4 3 -2 1 0\n", 10, Verdict::Sat, true, ""},
      {"right unsat", kU, "c x\ns UNSATISFIABLE\n", 20, Verdict::Unsat, true, ""},
      {"unknown is allowed", kF, "s UNKNOWN\n", 0, Verdict::Sat, true, ""},
      {"wrong model", kF, "s SATISFIABLE\nv 1 2 3 4 0\n", 10, kNone, false, "falsifies clause 3: -2 -3 0"},
      {"model for an unsat formula", kU, "s SATISFIABLE\nv 1 2 0\n", 10, kNone, false, "falsifies clause 3"},
      {"missing verdict", kF, "c Input File : f\nc banner\n", 0, kNone, false, "no verdict"},
      {"cannot open input", kF, "c Cannot open input File\n", 25, kNone, false, "no verdict (exit status 25)"},
      {"exit status mismatch", kF, "s SATISFIABLE\nv 1 -2 3 4 0\n", 20, kNone, false, "exit status 20"},
      {"unknown with exit 10", kF, "s UNKNOWN\n", 10, kNone, false, "exit status 10"},
      {"variable twice", kF, "s SATISFIABLE\nv 1 -2 3 4 -1 0\n", 10, kNone, false, "variable 1 assigned twice"},
      {"same literal twice", kF, "s SATISFIABLE\nv 1 -2 3 4 1 0\n", 10, kNone, false, "assigned twice"},
      {"variable left out", kF, "s SATISFIABLE\nv 1 -2 3 0\n", 10, kNone, false, "leaves variable 4 out"},
      {"two verdicts", kF, "s SATISFIABLE\ns UNSATISFIABLE\n", 10, kNone, false, "2 verdicts"},
      {"contradicts known answer", kF, "s UNSATISFIABLE\n", 20, Verdict::Sat, false, "known answer SAT"},
      {"no terminating 0", kF, "s SATISFIABLE\nv 1 -2 3 4\n", 10, kNone, false, "no terminating 0"},
      {"literal after 0", kF, "s SATISFIABLE\nv 1 -2 3 4 0 2\n", 10, kNone, false, "after the model"},
      {"value line first", kF, "v 1 -2 3 4 0\ns SATISFIABLE\n", 10, kNone, false, "before the status"},
      {"model beside unsat", kU, "s UNSATISFIABLE\nv 1 0\n", 20, kNone, false, "model without"},
      {"satisfiable without model", kF, "s SATISFIABLE\n", 10, kNone, false, "without a model"},
      {"literal out of range", kF, "s SATISFIABLE\nv 1 -2 3 4 5 0\n", 10, kNone, false, "exceeds"},
      {"garbage literal", kF, "s SATISFIABLE\nv 1 -2 x3 4 0\n", 10, kNone, false, "bad model literal"},
      {"misspelt status", kF, "s SATISFIED\n", 10, kNone, false, "unknown status line"},
      {"stray line", kF, "s UNKNOWN\nresult: none\n", 0, kNone, false, "no known kind"},
      {"killed by a signal", kF, "s SATISFIABLE\nv 1 -2 3 4 0\n", -11, kNone, false, "signal 11"},
  };
  run_cases(OutputFormat::Velmora, cases, std::size(cases));
}

// The report text around the verdict is free; only the verdict lines and
// the solution line carry meaning.
constexpr const char* kHead = "       ------\n      !  Crandelvox: x   !\n\nnumber of variables = 4\n";

std::string report(const std::string& tail) { return kHead + tail; }

// In this format a solution may leave variables out, which the other format's table counts as a
// fault. The listed literals must then satisfy the clauses by themselves.
TEST(AnswerCheck, CrandelvoxOutputs) {
  const std::string sat = report("\n\nSatisfiable          !!\n\nsolution =  1 -2 3 -4\n");
  // Variable 4 is missing, yet 1 -2 3 is accepted, so no clause depends on its value.
  const std::string satFree = report("\n\nSatisfiable          !!\n\nsolution =  1 -2 3\n");
  // With 2 left out, clause 3 (-2 -3) has no true literal: 3 is true and -2 has no value. A free
  // variable must not count as satisfying it.
  const std::string satFreeWrong = report("\n\nSatisfiable          !!\n\nsolution =  1 3\n");
  const std::string madeIt = report("\n\nSatisfiable     You made it!!!\n\nsolution =  1 -2 3\n");
  const std::string unsat = report("\n\nUNSATISFIABLE          !!\n\n");
  const std::string notSolved = report(
      "\n\nThe instance has not been solved:  the program has performed 11 backtracks.\n"
      "Try to increase the parameter \"backtrack_limit\".\n\n");
  // The verdict line says satisfiable, but the report goes on to reject its own solution; the
  // checker must name that as the reason.
  const std::string verifyFail = report(
      "\n\nSatisfiable          !!\n\n\nverification failure: solution does not satisfy a clause\n\n"
      "BO83_rs:solution =01-1\n\n");
  const std::string twice = report("\n\nSatisfiable          !!\n\nsolution =  1 -2 3 -3\n");
  const std::string noSolution = report("\n\nSatisfiable          !!\n");
  const std::string noVerdict = report("\n\nstatistics only\n");
  const std::string unsatModel = report("\n\nSatisfiable          !!\n\nsolution =  1 2\n");
  // The row using this passes exit status 20, which fits the first verdict, so the expected
  // complaint is about the number of verdicts.
  const std::string twoVerdicts = unsat + "\n\nSatisfiable          !!\n";
  const std::string unsatWithSolution = unsat + "solution =  1\n";
  // The rows hold bare pointers into the strings above, so those strings must stay alive and
  // unchanged until run_cases returns.
  const Case cases[] = {
      {"full model", kF, sat.c_str(), 10, Verdict::Sat, true, ""},
      {"free variable", kF, satFree.c_str(), 10, kNone, true, ""},
      {"long-run verdict text", kF, madeIt.c_str(), 10, kNone, true, ""},
      {"right unsat", kU, unsat.c_str(), 20, Verdict::Unsat, true, ""},
      {"not solved", kF, notSolved.c_str(), 0, Verdict::Sat, true, ""},
      {"free variable satisfies nothing", kF, satFreeWrong.c_str(), 10, kNone, false, "falsifies clause 3"},
      {"model for an unsat formula", kU, unsatModel.c_str(), 10, kNone, false, "falsifies clause 3"},
      {"missing verdict", kF, noVerdict.c_str(), 0, kNone, false, "no verdict"},
      {"input error", kF, "input file format error\n", 1, kNone, false, "no verdict (exit status 1)"},
      {"exit status mismatch", kU, unsat.c_str(), 10, kNone, false, "exit status 10"},
      {"not solved with error status", kF, notSolved.c_str(), 1, kNone, false, "exit status 1"},
      {"variable twice", kF, twice.c_str(), 10, kNone, false, "variable 3 assigned twice"},
      {"own verification failed", kF, verifyFail.c_str(), 10, kNone, false, "its own model"},
      {"satisfiable without model", kF, noSolution.c_str(), 10, kNone, false, "without a model"},
      {"two verdicts", kF, twoVerdicts.c_str(), 20, kNone, false, "2 verdicts"},
      {"contradicts known answer", kF, unsat.c_str(), 20, Verdict::Sat, false, "known answer SAT"},
      {"solution beside unsat", kU, unsatWithSolution.c_str(), 20, kNone, false, "model without"},
  };
  run_cases(OutputFormat::Crandelvox, cases, std::size(cases));
}

// Real layouts: a model split over two "v " lines, a complete report.
TEST(AnswerCheck, FullOutputsOfTwentyFiveVariables) {
  CnfFormula f = load("units25.cnf");
  CheckResult v = check_answer(f, OutputFormat::Velmora, slurp("units25.velmora.out"), 10, Verdict::Sat);
  EXPECT_TRUE(v.consistent) << v.problem;
  // The same formula and known answer as above, so the two formats are held to the same standard.
  CheckResult c = check_answer(f, OutputFormat::Crandelvox, slurp("units25.crandelvox.out"), 10, Verdict::Sat);
  EXPECT_TRUE(c.consistent) << c.problem;

  // One flipped literal on the second line must be caught.
  std::string flipped = slurp("units25.velmora.out");
  // The pattern takes in the line's "v " and the space after 21, so it hits only a line that
  // starts with this literal. If the fixture lost that line, find would return npos and replace
  // would throw, failing the test.
  flipped.replace(flipped.find("v 21 "), 5, "v -21 ");
  // No known answer is passed, so the rejection has to come from testing the model against the
  // clauses.
  CheckResult w = check_answer(f, OutputFormat::Velmora, flipped, 10, kNone);
  EXPECT_FALSE(w.consistent);
  EXPECT_NE(w.problem.find("falsifies clause 21"), std::string::npos) << w.problem;
}

// Runs the checker as a program and pins its exit statuses: 0 for a consistent answer, 1 for an
// inconsistent one, 2 when the arguments or the formula cannot be used.
TEST(AnswerCheck, CommandLineStatus) {
  const std::string bin = SATCHECK_BIN;
  const std::string cnf = fixture("units25.cnf");
  auto status = [&](const std::string& args) {
    int rc = std::system((bin + " " + args + " >/dev/null 2>&1").c_str());
    // std::system returns a wait status, not the exit code, so it has to be decoded. Death by a
    // signal becomes -1, which equals none of the expected values.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  };
  EXPECT_EQ(status("--format velmora --exit 10 --expect SAT " + cnf + " " + fixture("units25.velmora.out")), 0);
  // The test above accepts this same output with exit status 10, so here the 20 alone makes the
  // answer inconsistent.
  EXPECT_EQ(status("--format crandelvox --exit 20 " + cnf + " " + fixture("units25.crandelvox.out")), 1);
  // The two files are swapped: solver output in the formula's place must give 2, not pass for a
  // wrong answer.
  EXPECT_EQ(status("--format velmora --exit 10 " + fixture("units25.velmora.out") + " " + cnf), 2);
  EXPECT_EQ(status("--format other --exit 10 " + cnf + " " + cnf), 2);
}

}  // namespace
