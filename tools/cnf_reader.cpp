#include "cnf_formula.h"

#include <cstdio>
#include <limits>

namespace {

bool is_separator(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

// Whole-token decimal integer with an optional leading '-'; false on anything else.
bool parse_int(std::string_view tok, long long* value) {
  size_t i = 0;
  bool neg = false;
  if (i < tok.size() && tok[i] == '-') {
    neg = true;
    ++i;
  }
  // No leading zeros and no "-0": a literal has exactly one spelling.
  if (i == tok.size() || tok.size() - i > 10) return false;
  if (tok[i] == '0' && (neg || tok.size() - i > 1)) return false;
  long long v = 0;
  for (; i < tok.size(); ++i) {
    if (tok[i] < '0' || tok[i] > '9') return false;
    v = v * 10 + (tok[i] - '0');
  }
  *value = neg ? -v : v;
  return true;
}

bool fail(std::string* error, int line, const std::string& what) {
  *error = "line " + std::to_string(line) + ": " + what;
  return false;
}

}  // namespace

void add_clause(CnfFormula* f, const int* lits, int n) {
  f->lits.insert(f->lits.end(), lits, lits + n);
  f->clauseStart.push_back(static_cast<uint32_t>(f->lits.size()));
}

bool parse_cnf(std::string_view text, CnfFormula* f, std::string* error) {
  *f = CnfFormula{};
  bool haveHeader = false;
  bool inClause = false;
  int line = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view row = text.substr(pos, end - pos);
    pos = end + 1;
    ++line;
    if (!row.empty() && row[0] == 'c') continue;
    if (!row.empty() && row[0] == '%') break;
    if (!row.empty() && row[0] == 'p') {
      if (haveHeader) return fail(error, line, "second problem line");
      std::string_view tok[5];
      int n = 0;
      for (size_t i = 0; i < row.size();) {
        while (i < row.size() && is_separator(row[i])) ++i;
        size_t start = i;
        while (i < row.size() && !is_separator(row[i])) ++i;
        if (i > start) {
          if (n == 5) return fail(error, line, "problem line has extra text");
          tok[n++] = row.substr(start, i - start);
        }
      }
      long long vars = 0, cls = 0;
      if (n != 4 || tok[0] != "p" || tok[1] != "cnf" || !parse_int(tok[2], &vars) ||
          !parse_int(tok[3], &cls) || vars < 0 || cls < 0 ||
          vars > std::numeric_limits<int>::max() / 2 || cls > std::numeric_limits<int>::max())
        return fail(error, line, "malformed problem line");
      f->varsNum = static_cast<int>(vars);
      f->declaredClauses = static_cast<int>(cls);
      haveHeader = true;
      continue;
    }
    for (size_t i = 0; i < row.size();) {
      while (i < row.size() && is_separator(row[i])) ++i;
      size_t start = i;
      while (i < row.size() && !is_separator(row[i])) ++i;
      if (i == start) break;
      std::string_view tok = row.substr(start, i - start);
      if (!haveHeader) return fail(error, line, "clause before the problem line");
      long long lit = 0;
      if (!parse_int(tok, &lit)) return fail(error, line, "not an integer: " + std::string(tok));
      if (lit == 0) {
        if (clause_count(*f) == f->declaredClauses)
          return fail(error, line, "more clauses than the problem line announces");
        f->clauseStart.push_back(static_cast<uint32_t>(f->lits.size()));
        inClause = false;
        continue;
      }
      if (lit > f->varsNum || -lit > f->varsNum)
        return fail(error, line, "literal " + std::string(tok) + " exceeds the variable count");
      f->lits.push_back(static_cast<int>(lit));
      inClause = true;
    }
  }
  if (!haveHeader) return fail(error, line, "no problem line");
  if (inClause) return fail(error, line, "last clause has no terminating 0");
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
