// Exhaustive search over every assignment, 64 at a time: the six lowest
// variables vary across the bits of a word, the others across an outer count.
// Independent of any solver logic, so it can judge them on small formulas.
#pragma once

#include "answer_check.h"
#include "cnf_formula.h"

constexpr int kBruteForceMaxVars = 26;

// Sat (with a complete model) or Unsat; varsNum must be at most kBruteForceMaxVars.
Verdict brute_force_solve(const CnfFormula& f, Model* model);
