// The named formula families and the generated sets: every answer the
// construction claims is confirmed by exhaustive search on small sizes, and a
// seed gives the same file every time.
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "brute_force.h"
#include "formula_gen.h"
#include "manifest.h"

namespace {

// Circuit formulas: every variable past the `inputs` first ones is a gate
// output that unit propagation fixes once the inputs are set, so trying every
// input assignment decides the formula.
Verdict decide_by_inputs(const CnfFormula& f, int inputs) {
  for (uint64_t bits = 0; bits < (uint64_t{1} << inputs); ++bits) {
    Model m(static_cast<size_t>(f.varsNum) + 1, 0);
    for (int v = 1; v <= inputs; ++v) m[v] = (bits >> (v - 1)) & 1 ? 1 : -1;
    bool conflict = false;
    for (bool changed = true; changed && !conflict;) {
      changed = false;
      for (int c = 0; c < clause_count(f) && !conflict; ++c) {
        int open = 0, unassigned = 0;
        bool satisfied = false;
        for (uint32_t k = f.clauseStart[c]; k < f.clauseStart[c + 1]; ++k) {
          const int lit = f.lits[k], value = m[std::abs(lit)] * (lit > 0 ? 1 : -1);
          satisfied = satisfied || value > 0;
          if (value == 0) ++unassigned, open = lit;
        }
        if (satisfied) continue;
        if (unassigned == 0) conflict = true;
        if (unassigned == 1) {
          m[std::abs(open)] = open > 0 ? 1 : -1;
          changed = true;
        }
      }
    }
    if (conflict) continue;
    for (int v = 1; v <= f.varsNum; ++v) EXPECT_NE(m[v], 0) << "gate variable " << v << " not fixed by the inputs";
    if (first_falsified_clause(f, m) < 0) return Verdict::Sat;
  }
  return Verdict::Unsat;
}

TEST(FormulaFamilies, ClaimedAnswersHoldOnSmallSizes) {
  struct Case {
    const char* family;
    int size;
    int inputs;  // 0: brute force over every variable
  };
  const Case cases[] = {
      {"plant3", 20, 0},      {"plant4", 18, 0},       {"plant5", 16, 0},      {"php", 3, 0},
      {"php", 4, 0},          {"php-fit", 4, 0},       {"parity-odd", 10, 0},  {"parity-odd", 16, 0},
      {"parity-even", 10, 0}, {"parity-even", 16, 0},  {"color", 7, 0},        {"addmiter", 3, 6},
      {"addmiter", 4, 8},     {"addmiter-bug", 3, 6},  {"addmiter-bug", 4, 8}, {"multmiter", 2, 4},
      {"multmiter", 3, 6},    {"factor-prime", 6, 10}, {"factor-semi", 6, 10}, {"factor-prime", 7, 12},
      {"factor-semi", 7, 12},
  };
  for (const Case& c : cases) {
    for (uint64_t seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.size) + " seed " + std::to_string(seed));
      GeneratedCnf g;
      std::string error;
      ASSERT_TRUE(generate_family(c.family, c.size, seed, &g, &error)) << error;
      ASSERT_NE(g.known, Verdict::Unknown);
      Model model;
      const Verdict truth = c.inputs ? decide_by_inputs(g.formula, c.inputs) : brute_force_solve(g.formula, &model);
      EXPECT_EQ(truth, g.known);
      // The text is the formula: what a program reads is what was judged.
      CnfFormula reread;
      ASSERT_TRUE(parse_cnf(g.text, &reread, &error)) << error;
      EXPECT_EQ(reread.lits, g.formula.lits);
    }
  }
}

TEST(FormulaFamilies, SizesAndSeedsAreChecked) {
  GeneratedCnf a, b;
  std::string error;
  ASSERT_TRUE(generate_family("rand3", 200, 7, &a, &error));
  ASSERT_TRUE(generate_family("rand3", 200, 7, &b, &error));
  EXPECT_EQ(a.text, b.text);
  ASSERT_TRUE(generate_family("rand3", 200, 8, &b, &error));
  EXPECT_NE(a.text, b.text);
  EXPECT_EQ(a.formula.varsNum, 200);
  EXPECT_EQ(clause_count(a.formula), 852);
  EXPECT_FALSE(generate_family("rand7", 20, 1, &a, &error));
  EXPECT_NE(error.find("unknown family"), std::string::npos);
  EXPECT_FALSE(generate_family("parity-odd", 7, 1, &a, &error));  // a 3-regular graph needs an even count
  EXPECT_FALSE(generate_family("php", 0, 1, &a, &error));
}

// Seeds are independent draws: two seeds of a random family share about as
// many clauses as two independent formulas would (m * m / possible clauses,
// well under one here), not the near-copies that seeds one step apart made
// when seed s+1 was seed s's stream shifted by one draw.
TEST(FormulaFamilies, ConsecutiveSeedsShareNoMoreClausesThanChance) {
  struct Case {
    const char* family;
    int size, k;
  };
  for (const Case& c : {Case{"rand3", 300, 3}, Case{"rand4", 100, 4}, Case{"rand5", 60, 5}, Case{"plant3", 300, 3}}) {
    SCOPED_TRACE(c.family);
    std::vector<std::set<std::vector<int>>> seeds;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
      GeneratedCnf g;
      std::string error;
      ASSERT_TRUE(generate_family(c.family, c.size, seed, &g, &error)) << error;
      std::set<std::vector<int>> clauses;
      for (int i = 0; i < clause_count(g.formula); ++i) {
        std::vector<int> cl(g.formula.lits.begin() + g.formula.clauseStart[i],
                            g.formula.lits.begin() + g.formula.clauseStart[i + 1]);
        std::sort(cl.begin(), cl.end());
        clauses.insert(cl);
      }
      seeds.push_back(std::move(clauses));
    }
    // Distinct k-clauses over `size` variables: C(size, k) * 2^k.
    double possible = 1;
    for (int i = 0; i < c.k; ++i) possible *= 2.0 * (c.size - i) / (i + 1);
    const double m = static_cast<double>(seeds[0].size());
    const double chance = m * m / possible;
    int shared = 0, pairs = 0;
    for (size_t a = 0; a < seeds.size(); ++a)
      for (size_t b = a + 1; b < seeds.size(); ++b, ++pairs)
        for (const std::vector<int>& cl : seeds[a]) shared += static_cast<int>(seeds[b].count(cl));
    // Poisson with mean pairs * chance: the bound leaves room for its spread.
    const double mean = pairs * chance;
    EXPECT_LE(shared, mean + 4 * std::sqrt(mean) + 3) << "expected about " << mean << " over " << pairs << " pairs";
  }
}

// The test set as the build writes it: one manifest line per file, every
// file present, and brute force agreeing with each answer it can check.
TEST(FormulaSets, TestSetMatchesItsManifest) {
  const std::string dir = ::testing::TempDir() + "satgen-test-set_" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::string error;
  ASSERT_TRUE(write_formula_set("test", dir, &error)) << error;
  std::vector<ManifestEntry> entries;
  ASSERT_TRUE(read_manifest(dir + "/manifest.tsv", &entries));
  EXPECT_EQ(entries.size(), formula_set("test").size());
  int maxVars = 0;
  for (const ManifestEntry& e : entries) {
    SCOPED_TRACE(e.file);
    CnfFormula f;
    ASSERT_TRUE(read_cnf_file((dir + "/" + e.file).c_str(), &f, &error)) << error;
    EXPECT_EQ(f.varsNum, e.vars);
    maxVars = std::max(maxVars, e.vars);
    if (f.varsNum <= 22) {
      Model model;
      EXPECT_EQ(brute_force_solve(f, &model), e.expected);
    }
  }
  EXPECT_GE(maxVars, 250);
  EXPECT_FALSE(write_formula_set("nosuchset", dir, &error));
  std::filesystem::remove_all(dir);
}

}  // namespace
