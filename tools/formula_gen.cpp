#include "formula_gen.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "gen_rng.h"

namespace {

using Clauses = std::vector<std::vector<int>>;

int random_lit(Rng& r, int vars) { return r.chance(50) ? r.between(1, vars) : -r.between(1, vars); }

// Random k-SAT around the satisfiability threshold of k.
void random_ksat(Rng& r, int vars, Clauses* out) {
  int k = r.chance(70) ? 3 : (r.chance(50) ? 2 : 4);
  if (k > vars) k = vars;
  double ratio = k == 2 ? 1.0 : (k == 3 ? 4.26 : 9.9);
  ratio *= 0.85 + 0.3 * r.below(1000) / 1000.0;
  int m = static_cast<int>(ratio * vars + 0.5);
  for (int i = 0; i < m; ++i) out->push_back(distinct_clause(r, vars, k));
}

// Lengths 1 to 6, literals drawn freely, so duplicates and complementary
// pairs inside a clause occur on their own.
void mixed_lengths(Rng& r, int vars, Clauses* out) {
  static const int kLengthWeights[6] = {4, 25, 35, 20, 10, 6};
  int m = r.between(vars, 5 * vars);
  for (int i = 0; i < m; ++i) {
    int pick = r.below(100), len = 1;
    for (int w = 0; pick >= kLengthWeights[w]; ++w) {
      pick -= kLengthWeights[w];
      ++len;
    }
    std::vector<int> c;
    for (int j = 0; j < len; ++j) c.push_back(random_lit(r, vars));
    out->push_back(c);
  }
}

// p pigeons in h holes; unsatisfiable when p > h. Variable (i, j): pigeon i in hole j.
int pigeonhole(Rng& r, Clauses* out) {
  int holes = r.between(2, 4);
  int pigeons = holes + (r.chance(70) ? 1 : 0);
  auto var = [holes](int i, int j) { return i * holes + j + 1; };
  for (int i = 0; i < pigeons; ++i) {
    std::vector<int> c;
    for (int j = 0; j < holes; ++j) c.push_back(var(i, j));
    out->push_back(c);
  }
  for (int j = 0; j < holes; ++j)
    for (int a = 0; a < pigeons; ++a)
      for (int b = a + 1; b < pigeons; ++b) out->push_back({-var(a, j), -var(b, j)});
  return pigeons * holes;
}

// Random XOR constraints of three variables, each as its four clauses;
// around one constraint per variable the system turns unsatisfiable.
void parity(Rng& r, int vars, Clauses* out) {
  int m = r.between(vars / 2, vars + 2);
  for (int i = 0; i < m; ++i) {
    std::vector<int> x = distinct_clause(r, vars, 3);
    int odd = r.below(2);
    for (int s = 0; s < 8; ++s) {
      // The clause excluding the assignment s (bit j set: x[j] true) when s has the wrong parity.
      if (std::popcount(static_cast<unsigned>(s)) % 2 == odd) continue;
      std::vector<int> c;
      for (int j = 0; j < 3; ++j) {
        int v = x[j] > 0 ? x[j] : -x[j];
        c.push_back((s >> j) & 1 ? -v : v);
      }
      out->push_back(c);
    }
  }
}

// Unusual but valid layouts that both programs must read like plain DIMACS.
std::string layout(Rng& r, int vars, const Clauses& clauses) {
  const bool crlf = r.chance(6);
  const bool packLines = r.chance(12);  // several clauses on one line
  const bool splitLines = r.chance(12); // a clause over two lines
  const bool comments = r.chance(12);
  const bool levels = r.chance(15);     // a trailing level section
  const char* eol = crlf ? "\r\n" : "\n";
  std::string t = "c generated\n";
  t += "p cnf " + std::to_string(vars) + " " + std::to_string(clauses.size()) + eol;
  for (const std::vector<int>& c : clauses) {
    if (comments && r.chance(10)) {
      if (t.back() == ' ') t += eol;
      t += "c between clauses";
      t += eol;
    }
    for (size_t j = 0; j < c.size(); ++j) {
      t += std::to_string(c[j]);
      t += (splitLines && j + 1 < c.size() && r.chance(15)) ? eol : " ";
    }
    t += "0";
    t += (packLines && r.chance(50)) ? " " : eol;
  }
  if (t.back() == ' ') t += eol;
  if (levels) {
    t += "cvar_level";
    for (int v = 0; v < vars; ++v) {
      t += ' ';
      t += std::to_string(r.below(6));
    }
    t += eol;
  }
  return t;
}

}  // namespace

GeneratedCnf generate_cnf(uint64_t seed, bool large) {
  Rng r{seed * 0x2545F4914F6CDD1Dull + 1};
  GeneratedCnf g;
  Clauses clauses;
  int used;
  if (large) {
    used = r.between(40, 200);
    if (r.chance(75)) {
      g.family = "large-3sat";
      double ratio = 3.9 + 0.7 * r.below(1000) / 1000.0;
      int m = static_cast<int>(ratio * used);
      for (int i = 0; i < m; ++i) clauses.push_back(distinct_clause(r, used, 3));
    } else {
      g.family = "large-mixed";
      mixed_lengths(r, used, &clauses);
    }
  } else {
    used = r.between(1, 20);
    switch (r.below(8)) {
      case 0: case 1: case 2: g.family = "ksat"; random_ksat(r, used, &clauses); break;
      case 3: case 4: g.family = "mixed"; mixed_lengths(r, used, &clauses); break;
      case 5: g.family = "pigeonhole"; used = pigeonhole(r, &clauses); break;
      case 6: g.family = "parity"; used = std::max(used, 3); parity(r, used, &clauses); break;
      default: g.family = "tiny"; used = r.between(1, 4); mixed_lengths(r, used, &clauses); break;
    }
  }
  // Variables declared but never used; now and then an empty clause, or no clause at all.
  int vars = used + (r.chance(20) ? r.between(1, 2) : 0);
  if (!large && r.chance(3)) clauses.push_back({});
  if (!large && r.chance(1)) clauses.clear();
  for (int i = static_cast<int>(clauses.size()) - 1; i > 0; --i) std::swap(clauses[i], clauses[r.below(i + 1)]);
  g.formula.varsNum = vars;
  g.formula.declaredClauses = static_cast<int>(clauses.size());
  for (const std::vector<int>& c : clauses) add_clause(&g.formula, c.data(), static_cast<int>(c.size()));
  g.text = layout(r, vars, clauses);
  return g;
}
