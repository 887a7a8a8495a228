/*
 * Reads DIMACS text into a CnfFormula in the strict or lenient dialect, and writes a formula back
 * as text. parse_cnf walks the text row by row and chooses by the first mark: comment, end of
 * clauses, problem line or clause words. The row readers share one Parse record, which carries the
 * line number and the open clause from row to row, since a clause may span rows. A clause exists
 * only once its end is pushed to clauseStart, so literals still open at the end of the text are an
 * error.
 */
#include "cnf_formula.h"

#include <cstdio>
#include <limits>

namespace {

bool is_separator(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

// Whole-token decimal integer with an optional leading '-'; false on anything
// else. Strictly a literal has exactly one spelling: no leading zeros, no
// "-0"; the lenient dialect also takes those and a leading '+'. Magnitudes
// past the int range saturate there, which the variable bound then rejects.
bool parse_int(std::string_view tok, CnfDialect dialect, long long* value) {
  const bool lenient = dialect == CnfDialect::Lenient;
  size_t i = 0;
  bool neg = false;
  if (i < tok.size() && (tok[i] == '-' || (lenient && tok[i] == '+'))) {
    neg = tok[i] == '-';
    ++i;
  }
  if (i == tok.size()) return false;
  if (!lenient) {
    // INT_MAX, 2147483647, has ten digits, so a longer token cannot be in range.
    if (tok.size() - i > 10) return false;
    if (tok[i] == '0' && (neg || tok.size() - i > 1)) return false;
  }
  long long v = 0;
  for (; i < tok.size(); ++i) {
    if (tok[i] < '0' || tok[i] > '9') return false;
    // Stops growing once past INT_MAX but still checks the remaining digits. A token of twenty
    // nines stays at 9999999999, which fits a long long and exceeds every variable count.
    if (v <= std::numeric_limits<int>::max()) v = v * 10 + (tok[i] - '0');
  }
  *value = neg ? -v : v;
  return true;
}

// The blank-separated words of a row, up to `max`; returns how many there
// were (max + 1 when there were more).
int split_words(std::string_view row, std::string_view* words, int max) {
  int n = 0;
  for (size_t i = 0; i < row.size();) {
    while (i < row.size() && is_separator(row[i])) ++i;
    size_t start = i;
    while (i < row.size() && !is_separator(row[i])) ++i;
    if (i == start) break;
    // Returns before writing, so the array needs just `max` entries; with max 4, a row of five or
    // more words gives 5.
    if (n == max) return max + 1;
    words[n++] = row.substr(start, i - start);
  }
  return n;
}

// State of one parse, shared by the row readers. inClause is true while literals have been read
// without their closing 0; warnedSpelling limits the spelling warning to one per text.
struct Parse {
  CnfFormula* f;
  CnfDialect dialect;
  std::string* error;
  std::vector<std::string>* warnings;
  int line = 0;
  bool haveHeader = false;
  bool inClause = false;
  bool warnedSpelling = false;
};

// Always returns false, so that callers can report and leave in one statement.
bool fail(Parse* p, const std::string& what) {
  *p->error = "line " + std::to_string(p->line) + ": " + what;
  return false;
}

void warn(Parse* p, const std::string& what, bool withLine = true) {
  if (!p->warnings) return;
  p->warnings->push_back(withLine ? "line " + std::to_string(p->line) + ": " + what : what);
}

// The counts are parsed strictly in both dialects: "p cnf 03 2" is refused even when lenient.
bool read_problem_line(Parse* p, std::string_view row) {
  if (p->haveHeader) return fail(p, "second problem line");
  std::string_view tok[4];
  const int n = split_words(row, tok, 4);
  const bool lenient = p->dialect == CnfDialect::Lenient;
  long long vars = 0, cls = 0;
  // Testing n first keeps unfilled words from being compared. Capping the variables at half the
  // int range keeps the literal code 2 * var + 1 used by drat_check.cpp within int: 2 * 1073741823
  // + 1 is INT_MAX.
  if (n < 4 || (n > 4 && !lenient) || tok[0] != "p" || tok[1] != "cnf" ||
      !parse_int(tok[2], CnfDialect::Strict, &vars) || !parse_int(tok[3], CnfDialect::Strict, &cls) ||
      vars < 0 || cls < 0 || vars > std::numeric_limits<int>::max() / 2 ||
      cls > std::numeric_limits<int>::max())
    return fail(p, n > 4 ? "problem line has extra text" : "malformed problem line");
  if (n > 4) warn(p, "text after the problem line's counts is ignored (velmora ignores it)");
  p->f->varsNum = static_cast<int>(vars);
  p->f->declaredClauses = static_cast<int>(cls);
  p->haveHeader = true;
  return true;
}

// Takes the literals of one row, which may hold several clauses or only part of one. For "1 -2 0
// 0" it appends 1 and -2 to lits and 2, 2 to clauseStart: a clause of two literals, then an empty
// one.
bool read_clause_words(Parse* p, std::string_view row) {
  CnfFormula* f = p->f;
  for (size_t i = 0; i < row.size();) {
    while (i < row.size() && is_separator(row[i])) ++i;
    size_t start = i;
    while (i < row.size() && !is_separator(row[i])) ++i;
    if (i == start) break;
    std::string_view tok = row.substr(start, i - start);
    if (!p->haveHeader) return fail(p, "clause before the problem line");
    long long lit = 0;
    if (!parse_int(tok, p->dialect, &lit)) return fail(p, "not an integer: " + std::string(tok));
    // Spellings only crandelvox reads: a '+' sign, a zero that is not "0".
    if ((tok[0] == '+' || (lit == 0 && tok != "0")) && !p->warnedSpelling) {
      warn(p, "literal written " + std::string(tok) + ", which crandelvox reads and velmora refuses");
      p->warnedSpelling = true;
    }
    if (lit == 0) {
      // Checked at the closing 0, before the clause is counted; the lenient dialect leaves this to
      // a warning at the end of parse_cnf.
      if (clause_count(*f) == f->declaredClauses && p->dialect == CnfDialect::Strict)
        return fail(p, "more clauses than the problem line announces");
      f->clauseStart.push_back(static_cast<uint32_t>(f->lits.size()));
      p->inClause = false;
      continue;
    }
    if (lit > f->varsNum || -lit > f->varsNum)
      return fail(p, "literal " + std::string(tok) + " exceeds the variable count");
    f->lits.push_back(static_cast<int>(lit));
    p->inClause = true;
  }
  return true;
}

}  // namespace

// Leaves varsNum and declaredClauses alone. `lits` must not point into f->lits, because the
// insertion may move that array; n = 0 adds an empty clause.
void add_clause(CnfFormula* f, const int* lits, int n) {
  f->lits.insert(f->lits.end(), lits, lits + n);
  f->clauseStart.push_back(static_cast<uint32_t>(f->lits.size()));
}

bool parse_cnf(std::string_view text, CnfFormula* f, std::string* error, CnfDialect dialect,
               std::vector<std::string>* warnings) {
  *f = CnfFormula{};
  Parse p{f, dialect, error, warnings};
  const bool lenient = dialect == CnfDialect::Lenient;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view row = text.substr(pos, end - pos);
    const size_t rowStart = pos;
    // Moves on before the row is handled, so that `continue` is enough below; rowStart keeps the
    // old place for levelSectionStart.
    pos = end + 1;
    ++p.line;
    // Both solvers allow blanks before any line; strictly a mark counts only
    // in the first column.
    size_t first = 0;
    if (lenient)
      while (first < row.size() && is_separator(row[first])) ++first;
    // A blank row gives '\0' or a separator, matches no mark and passes through read_clause_words
    // without effect.
    const char mark = first < row.size() ? row[first] : '\0';
    // Only counts as a section when the announced clauses are complete and none is open; an
    // earlier "cvar_level" row is an ordinary comment. This must precede the comment test, which
    // would swallow it.
    if (lenient && mark == 'c' && p.haveHeader && clause_count(*f) >= f->declaredClauses &&
        !p.inClause && row.substr(first, 10) == "cvar_level") {
      warn(&p, "a cvar_level section ends the clauses: crandelvox reads it as variable levels, "
               "velmora as a comment followed by clauses");
      f->levelSectionStart = rowStart;
      break;
    }
    if (mark == 'c') continue;
    if (mark == '%') break;
    if (mark == 'p') {
      if (!read_problem_line(&p, row)) return false;
      continue;
    }
    if (!read_clause_words(&p, row)) return false;
  }
  // These checks also run after a '%' or cvar_level row has ended the loop, so neither can hide an
  // open clause.
  if (!p.haveHeader) return fail(&p, "no problem line");
  if (p.inClause) return fail(&p, "last clause has no terminating 0");
  // Only reached with too many clauses in the lenient dialect, since the strict one has already
  // failed.
  if (clause_count(*f) > f->declaredClauses)
    warn(&p,
         std::to_string(clause_count(*f)) + " clauses, more than the " +
             std::to_string(f->declaredClauses) +
             " the problem line announces: velmora reads them all, crandelvox refuses the file",
         false);
  return true;
}
bool read_cnf_file(const char* path, CnfFormula* f, std::string* error) {
  FILE* in = std::fopen(path, "rb");
  if (!in) {
    *error = std::string("cannot open ") + path;
    return false;
  }
  std::string text;
  char buf[1 << 16];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, got);
  std::fclose(in);
  return parse_cnf(text, f, error);
}

// Announces the actual number of clauses, not declaredClauses, so the header matches what follows.
// Two variables and the clause {1, -2} give "p cnf 2 1" and "1 -2 0"; an empty clause is a lone
// "0".
std::string format_cnf(const CnfFormula& f) {
  std::string out = "p cnf " + std::to_string(f.varsNum) + " " + std::to_string(clause_count(f)) + "\n";
  for (int c = 0; c < clause_count(f); ++c) {
    for (uint32_t k = f.clauseStart[c]; k < f.clauseStart[c + 1]; ++k) {
      out += std::to_string(f.lits[k]);
      out += ' ';
    }
    out += "0\n";
  }
  return out;
}
