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
  // Lenient reading only: where a "cvar_level" section that ended the clauses
  // starts in the text, or npos when there is none.
  size_t levelSectionStart = std::string_view::npos;
};

inline int clause_count(const CnfFormula& f) { return static_cast<int>(f.clauseStart.size()) - 1; }

// How much of the solvers' leeway a reading allows.
enum class CnfDialect {
  // Strict DIMACS, for judging answers: comment lines start with 'c'; one
  // "p cnf V C" line before any clause; clauses are integers ended by 0, may
  // span lines or share one; a line starting with '%' ends the clauses.
  // Anything else is an error. More clauses than announced is an error,
  // fewer is not.
  Strict,
  // Everything either solver reads, for satfolio, which must not refuse a
  // file one of its solvers would solve: also blanks before any line, text
  // after the problem line's counts, leading zeros, '+' before a literal and
  // "-0"/"00" as the end of a clause (crandelvox), more clauses than announced
  // (velmora), and a "cvar_level" section after the clauses (crandelvox; it
  // ends the clauses). Where only one solver reads the file, a warning says so.
  Lenient,
};

// Parses DIMACS text into *f. On failure returns false with *error set to
// "line N: what". In the lenient dialect each leeway taken adds one warning
// ("line N: what" or a whole-file remark) to *warnings when it is given.
bool parse_cnf(std::string_view text, CnfFormula* f, std::string* error,
               CnfDialect dialect = CnfDialect::Strict, std::vector<std::string>* warnings = nullptr);

// Reads the plain file at `path` and parses it strictly; errors as parse_cnf,
// or "cannot open PATH". (cnf_input.h reads compressed files and stdin too.)
bool read_cnf_file(const char* path, CnfFormula* f, std::string* error);

// Plain DIMACS text of a formula, one clause per line.
std::string format_cnf(const CnfFormula& f);

// Appends the clause lits[0..n) to *f.
void add_clause(CnfFormula* f, const int* lits, int n);
