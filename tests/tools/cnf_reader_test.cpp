// The checker's own strict DIMACS reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cnf_formula.h"

namespace {

// Texts held in memory go through parse_cnf: accepted layouts are compared clause by clause,
// rejected ones by a piece of the error message. clauses_of splits the flat literal array into one
// vector per clause, so that boundaries and empty clauses count in the comparison. The last test
// sends a parsed formula through format_cnf and back.
std::vector<std::vector<int>> clauses_of(const CnfFormula& f) {
  std::vector<std::vector<int>> out;
  // Clause c ends where clause c + 1 starts, so clauseStart holds one entry more than there are
  // clauses. Starts 0, 1, 1 give one literal, then an empty clause.
  for (int c = 0; c < clause_count(f); ++c)
    out.emplace_back(f.lits.begin() + f.clauseStart[c], f.lits.begin() + f.clauseStart[c + 1]);
  return out;
}

TEST(CnfReader, AcceptsEveryValidLayout) {
  struct Case {
    const char* what;
    const char* text;
    std::vector<std::vector<int>> clauses;
  };
  // Only a 0 ends a clause, not a newline. The announced count is an upper limit: 5 announced and
  // 1 given passes. The 0 after % must not add an empty clause.
  const Case cases[] = {
      {"plain", "p cnf 3 2\n1 -2 0\n2 3 0\n", {{1, -2}, {2, 3}}},
      {"comments anywhere", "c a\np cnf 3 2\nc b\n1 -2 0\nc cvar_level 1 2 3\n2 3 0\n", {{1, -2}, {2, 3}}},
      {"clause over two lines", "p cnf 3 1\n1 2\n3 0\n", {{1, 2, 3}}},
      {"two clauses on a line", "p cnf 4 2\n1 2 0 3 4 0\n", {{1, 2}, {3, 4}}},
      {"CR LF and tabs", "p cnf 2 2\r\n1\t-2 0\r\n2 0\r\n", {{1, -2}, {2}}},
      {"empty clause kept", "p cnf 2 2\n1 0\n0\n", {{1}, {}}},
      {"duplicates and tautologies kept", "p cnf 2 2\n1 1 2 0\n1 -1 0\n", {{1, 1, 2}, {1, -1}}},
      {"percent trailer", "p cnf 2 1\n1 2 0\n%\n0\n", {{1, 2}}},
      {"fewer clauses than announced", "p cnf 2 5\n1 2 0\n", {{1, 2}}},
      {"no clauses", "p cnf 0 0\n", {}},
      {"no final newline", "p cnf 1 1\n-1 0", {{-1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CnfFormula f;
    std::string error;
    ASSERT_TRUE(parse_cnf(c.text, &f, &error)) << error;
    EXPECT_EQ(clauses_of(f), c.clauses);
  }
}

TEST(CnfReader, RejectsMalformedInputWithItsLine) {
  struct Case {
    const char* what;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"no problem line", "c only\n", "line 1: no problem line"},
      {"clause first", "1 2 0\np cnf 2 1\n", "line 1: clause before the problem line"},
      {"short problem line", "p cnf 3\n1 0\n", "line 1: malformed problem line"},
      {"not cnf", "p dnf 3 1\n1 0\n", "malformed problem line"},
      {"negative count", "p cnf -1 1\n", "malformed problem line"},
      {"second problem line", "p cnf 2 2\n1 0\np cnf 2 1\n", "line 3: second problem line"},
      {"variable too large", "p cnf 3 1\n1 4 0\n", "line 2: literal 4 exceeds"},
      {"negative too large", "p cnf 3 1\n-4 0\n", "literal -4 exceeds"},
      {"word in clause", "p cnf 3 1\n1 x 0\n", "not an integer: x"},
      {"plus sign", "p cnf 3 1\n+1 0\n", "not an integer"},
      {"minus zero", "p cnf 3 1\n1 -0\n", "not an integer: -0"},
      {"leading zero", "p cnf 9 1\n05 0\n", "not an integer: 05"},
      {"unterminated clause", "p cnf 3 1\n1 2\n", "line 2: last clause has no terminating 0"},
      {"too many clauses", "p cnf 3 1\n1 0\n2 0\n", "line 3: more clauses"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CnfFormula f;
    std::string error;
    EXPECT_FALSE(parse_cnf(c.text, &f, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(CnfReader, FormatReadsBack) {
  CnfFormula f, back;
  std::string error;
  ASSERT_TRUE(parse_cnf("p cnf 5 4\n1 -5 0 0\n2 2 -2 0\n3\n4 0\n", &f, &error)) << error;
  ASSERT_TRUE(parse_cnf(format_cnf(f), &back, &error)) << error;
  // Checked apart, as clauses_of does not carry the variable count.
  EXPECT_EQ(back.varsNum, 5);
  EXPECT_EQ(clauses_of(back), clauses_of(f));
}

}  // namespace
