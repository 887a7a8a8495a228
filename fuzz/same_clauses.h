// Compares what a program's reader kept with what the checker's strict
// reader read from the same bytes. Readers may drop tautologies and repeated
// literals, so both sides are compared without them.
#pragma once

#include <vector>

#include "cnf_formula.h"

using ClauseList = std::vector<std::vector<int>>;

// Aborts (a finding for the fuzzer) when the two differ.
void expect_same_clauses(const CnfFormula& strict, const ClauseList& program, const char* who);
