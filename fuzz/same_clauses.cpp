/*
 * Reduces both clause lists to a common form and aborts with the first mismatch on stderr. The
 * order of clauses and of literals is kept, so a reordering counts as a difference.
 */
#include "same_clauses.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

static ClauseList normalized(const ClauseList& in) {
  ClauseList out;
  for (const std::vector<int>& c : in) {
    std::vector<int> kept;
    bool tautology = false;
    for (int lit : c) {
      // {1, 2, 1} becomes {1, 2}, while {1, -1, 3} is dropped whole.
      tautology = tautology || std::find(c.begin(), c.end(), -lit) != c.end();
      if (std::find(kept.begin(), kept.end(), lit) == kept.end()) kept.push_back(lit);
    }
    if (!tautology) out.push_back(kept);
  }
  return out;
}

void expect_same_clauses(const CnfFormula& strict, const ClauseList& program, const char* who) {
  ClauseList mine;
  for (int c = 0; c < clause_count(strict); ++c)
    mine.emplace_back(strict.lits.begin() + strict.clauseStart[c], strict.lits.begin() + strict.clauseStart[c + 1]);
  ClauseList a = normalized(mine), b = normalized(program);
  if (a == b) return;
  std::fprintf(stderr, "%s kept %zu clauses, the strict reader %zu (after dropping tautologies)\n", who, b.size(),
               a.size());
  for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
    // An index past the end of the shorter list counts as the difference.
    if (i < a.size() && i < b.size() && a[i] == b[i]) continue;
    std::fprintf(stderr, "first difference at clause %zu\n", i + 1);
    break;
  }
  std::abort();
}
