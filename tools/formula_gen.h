// Seeded formula generators: the same seed gives the same file on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "answer_check.h"
#include "cnf_formula.h"

struct GeneratedCnf {
  CnfFormula formula;  // the clauses the text means
  std::string text;    // DIMACS text, possibly laid out unusually
  const char* family = "";
  Verdict known = Verdict::Unknown;  // the answer, when the construction fixes it
};

// Small formulas (at most 22 variables) for brute-force checking; `large`
// gives 40 to 200 variables for cross-checking the programs.
GeneratedCnf generate_cnf(uint64_t seed, bool large);

// Named families at a chosen size, in plain DIMACS under one comment line
// that says what the formula encodes.
struct FormulaFamily {
  const char* name;
  const char* size;  // what the size counts
  bool seeded;       // whether the seed changes the formula
  const char* what;
};
// Every family the generator knows, in the order --list prints them.
const std::vector<FormulaFamily>& formula_families();
// False (with the reason) for an unknown family or a size out of its range.
bool generate_family(std::string_view family, int size, uint64_t seed, GeneratedCnf* out, std::string* error);

// Generated formula sets: each file of the set with a manifest.tsv (columns
// file, family, source_repo, source_path, vars, clauses, expected, minisat_s,
// cadical_s, notes). `expected` is SAT or UNSAT when the construction or brute
// force fixes it, else UNKNOWN; the time columns are left empty.
struct FormulaSetEntry {
  const char* family;
  int size;
  uint64_t seed;
};
const char* const kFormulaSetNames[] = {"test", "quick", "medium"};
// Empty for an unknown set name.
std::vector<FormulaSetEntry> formula_set(std::string_view name);
bool write_formula_set(std::string_view name, const std::string& dir, std::string* error);
// The file name of an entry: family-size[-sSEED].cnf.
std::string formula_set_file(const FormulaSetEntry& e);
