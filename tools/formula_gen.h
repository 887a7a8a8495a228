// Seeded formula generator: the same seed gives the same file on every machine.
#pragma once

#include <cstdint>
#include <string>

#include "cnf_formula.h"

struct GeneratedCnf {
  CnfFormula formula;  // the clauses the text means
  std::string text;    // DIMACS text, possibly laid out unusually
  const char* family = "";
};

// Small formulas (at most 22 variables) for brute-force checking; `large`
// gives 40 to 200 variables for cross-checking the programs.
GeneratedCnf generate_cnf(uint64_t seed, bool large);
