/*
 * Evaluates the formula on 64 assignments per step with word-wide OR and AND, and stops at the
 * first word in which a bit survives every clause.
 */
#include "brute_force.h"

#include <bit>

namespace {

constexpr uint64_t kLowPattern[6] = {
    0xAAAAAAAAAAAAAAAAull, 0xCCCCCCCCCCCCCCCCull, 0xF0F0F0F0F0F0F0F0ull,
    0xFF00FF00FF00FF00ull, 0xFFFF0000FFFF0000ull, 0xFFFFFFFF00000000ull};

}  // namespace

Verdict brute_force_solve(const CnfFormula& f, Model* model) {
  const int n = f.varsNum;
  // With n = 8, high is 2 and the outer loop makes 4 passes, 256 assignments in all. Below 6
  // variables one pass suffices.
  const int high = n > 6 ? n - 6 : 0;
  const int clauses = clause_count(f);
  // value[v] is the word of variable v for the current outer count.
  uint64_t value[kBruteForceMaxVars + 1] = {};
  for (int v = 1; v <= n && v <= 6; ++v) value[v] = kLowPattern[v - 1];
  for (uint64_t h = 0; h < (uint64_t{1} << high); ++h) {
    for (int v = 7; v <= n; ++v) value[v] = (h >> (v - 7)) & 1 ? ~uint64_t{0} : 0;
    uint64_t all = ~uint64_t{0};
    for (int c = 0; c < clauses && all; ++c) {
      // An empty clause leaves this at 0 and so clears all.
      uint64_t any = 0;
      for (uint32_t k = f.clauseStart[c]; k < f.clauseStart[c + 1]; ++k) {
        int lit = f.lits[k];
        any |= lit > 0 ? value[lit] : ~value[-lit];
      }
      all &= any;
    }
    if (all) {
      // Each surviving bit is one satisfying assignment; the lowest is read back across the words.
      int bit = std::countr_zero(all);
      model->assign(static_cast<size_t>(n) + 1, 0);
      for (int v = 1; v <= n; ++v) (*model)[v] = (value[v] >> bit) & 1 ? 1 : -1;
      return Verdict::Sat;
    }
  }
  return Verdict::Unsat;
}
