// Brute force, generator and process runner: the ground the differential runner stands on.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "brute_force.h"
#include "formula_gen.h"
#include "process_run.h"

namespace {

// One model at a time, through the checker's clause test: slow but obviously right.
Verdict enumerate_models(const CnfFormula& f) {
  // Variables count from 1 and index the model directly, so slot 0 is only padding.
  Model m(static_cast<size_t>(f.varsNum) + 1, 0);
  // Each value of bits is one assignment. With no variables the loop still runs once, so a formula
  // without clauses is Sat and one holding an empty clause is Unsat. The shift needs varsNum below
  // 64.
  for (uint64_t bits = 0; bits < (uint64_t{1} << f.varsNum); ++bits) {
    // Variable v takes bit v-1: with three variables, bits = 5 sets 1 and 3 true and 2 false.
    for (int v = 1; v <= f.varsNum; ++v) m[v] = (bits >> (v - 1)) & 1 ? 1 : -1;
    if (first_falsified_clause(f, m) < 0) return Verdict::Sat;
  }
  return Verdict::Unsat;
}

TEST(BruteForce, AgreesWithModelEnumerationOnGeneratedFormulas) {
  std::map<std::string, std::set<Verdict>> seenByFamily;
  for (uint64_t seed = 0; seed < 1500; ++seed) {
    GeneratedCnf g = generate_cnf(seed, false);
    Model model;
    Verdict v = brute_force_solve(g.formula, &model);
    seenByFamily[g.family].insert(v);
    // The model is tested clause by clause for formulas of any size, including those too large to
    // enumerate below.
    if (v == Verdict::Sat) {
      ASSERT_EQ(first_falsified_clause(g.formula, model), -1) << "seed " << seed;
    }
    // Enumeration doubles with each variable; 14 caps it at 16384 assignments per formula.
    if (g.formula.varsNum <= 14) {
      ASSERT_EQ(v, enumerate_models(g.formula)) << "seed " << seed;
    }
  }
  // Every small family yields both answers, so both paths of the programs get exercised.
  for (const char* family : {"ksat", "mixed", "pigeonhole", "parity", "tiny"})
    EXPECT_EQ(seenByFamily[family].size(), 2u) << family;
}

TEST(BruteForce, KnownFormulas) {
  struct Case {
    const char* text;
    Verdict answer;
  };
  // A lone 0 is an empty clause, which no assignment satisfies. In the nine-variable pair, 9 true
  // and 6 false leave the last clause only its literal 1; dropping that literal turns Sat into
  // Unsat.
  const Case cases[] = {
      {"p cnf 0 0\n", Verdict::Sat},
      {"p cnf 3 0\n", Verdict::Sat},
      {"p cnf 2 2\n1 2 0\n0\n", Verdict::Unsat},
      {"p cnf 1 2\n1 0\n-1 0\n", Verdict::Unsat},
      // Variables on both sides of the word boundary (6 low, the rest counted).
      {"p cnf 9 3\n9 0\n-6 0\n-9 6 1 0\n", Verdict::Sat},
      {"p cnf 9 3\n9 0\n-6 0\n-9 6 0\n", Verdict::Unsat},
      // Four pigeons, three holes.
      {"p cnf 12 22\n1 2 3 0\n4 5 6 0\n7 8 9 0\n10 11 12 0\n"
       "-1 -4 0\n-1 -7 0\n-1 -10 0\n-4 -7 0\n-4 -10 0\n-7 -10 0\n"
       "-2 -5 0\n-2 -8 0\n-2 -11 0\n-5 -8 0\n-5 -11 0\n-8 -11 0\n"
       "-3 -6 0\n-3 -9 0\n-3 -12 0\n-6 -9 0\n-6 -12 0\n-9 -12 0\n",
       Verdict::Unsat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CnfFormula f;
    std::string error;
    ASSERT_TRUE(parse_cnf(c.text, &f, &error)) << error;
    Model m;
    EXPECT_EQ(brute_force_solve(f, &m), c.answer);
  }
}

TEST(Generator, SameSeedSameFileAndTheTextMeansTheFormula) {
  for (uint64_t seed = 0; seed < 300; ++seed) {
    for (bool large : {false, true}) {
      GeneratedCnf a = generate_cnf(seed, large), b = generate_cnf(seed, large);
      ASSERT_EQ(a.text, b.text);
      CnfFormula back;
      std::string error;
      ASSERT_TRUE(parse_cnf(a.text, &back, &error)) << "seed " << seed << ": " << error;
      ASSERT_EQ(back.lits, a.formula.lits) << "seed " << seed;
      // Equal literals alone are not enough: 1 2 3 could be split as (1 2)(3) or (1)(2 3), so the
      // clause boundaries must match too.
      ASSERT_EQ(back.clauseStart, a.formula.clauseStart) << "seed " << seed;
      if (!large) {
        ASSERT_LE(a.formula.varsNum, 22);
      }
    }
  }
  // A generator that ignored its seed would pass the whole loop above.
  EXPECT_NE(generate_cnf(1, false).text, generate_cnf(2, false).text);
}

TEST(ProcessRun, StatusOutputSignalAndTimeLimit) {
  RunOutcome ok = run_program({"/bin/sh", "-c", "echo out; echo err >&2; exit 7"}, 30);
  EXPECT_TRUE(ok.started);
  EXPECT_FALSE(ok.timedOut);
  EXPECT_EQ(ok.exitStatus, 7);
  EXPECT_EQ(ok.out, "out\n");
  EXPECT_EQ(ok.err, "err\n");

  // $$ is the shell's own process id, so the shell itself dies of signal 11, reported negated to
  // keep it apart from exit statuses.
  RunOutcome crashed = run_program({"/bin/sh", "-c", "kill -SEGV $$"}, 30);
  EXPECT_EQ(crashed.exitStatus, -11);

  RunOutcome slow = run_program({"/bin/sleep", "30"}, 0.2);
  EXPECT_TRUE(slow.timedOut);
  EXPECT_EQ(slow.exitStatus, -9);

  // A program that cannot be executed is told apart from one that runs and itself exits with 127,
  // the status shells use for a command not found.
  EXPECT_FALSE(run_program({"/nonexistent/program"}, 30).started);
  EXPECT_EQ(run_program({"/bin/sh", "-c", "exit 127"}, 30).exitStatus, 127);

  EXPECT_EQ(shell_command({"/bin/x", "a b", "-c"}), "/bin/x 'a b' -c");
}

}  // namespace
