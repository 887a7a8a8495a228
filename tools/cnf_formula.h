// A CNF formula as the answer tools see it: the clauses exactly as written,
// duplicates, tautologies and empty clauses included.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CnfFormula {
  int varsNum = 0;
  int declaredClauses = 0;
  std::vector<int> lits;             // all clauses, one after the other
  std::vector<uint32_t> clauseStart{0}; // clause i is lits[clauseStart[i] .. clauseStart[i+1])
};

inline int clause_count(const CnfFormula& f) { return static_cast<int>(f.clauseStart.size()) - 1; }

// Strict DIMACS: comment lines start with 'c'; one "p cnf V C" line before any
// clause; clauses are integers ended by 0, may span lines or share one; a line
// starting with '%' ends the clauses. Anything else is an error, reported as
// "line N: what". More clauses than announced is an error, fewer is not.
bool parse_cnf(std::string_view text, CnfFormula* f, std::string* error);
bool read_cnf_file(const char* path, CnfFormula* f, std::string* error);

// Plain DIMACS text of a formula, one clause per line.
std::string format_cnf(const CnfFormula& f);

void add_clause(CnfFormula* f, const int* lits, int n);
