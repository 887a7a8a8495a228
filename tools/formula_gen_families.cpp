// Named formula families: random k-SAT near the threshold ratio (uniform and
// with a planted solution), pigeonhole, parity (Tseitin on a 3-regular graph),
// graph colouring with a planted colouring, and circuits in Tseitin form
// (adder and multiplier equivalence, factoring).
#include <bit>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

#include "formula_gen.h"
#include "gen_rng.h"

namespace {

using Clauses = std::vector<std::vector<int>>;

// What a builder hands to generate_family. Literals are signed variable numbers from 1 up, and
// `vars` has to cover the highest one used.
struct Built {
  int vars = 0;
  Clauses clauses;
  Verdict known = Verdict::Unknown;
  std::string what;
};

// Clause/variable ratios near the satisfiability threshold of k-SAT.
double threshold_ratio(int k) { return k == 3 ? 4.26 : k == 4 ? 9.93 : 21.11; }

std::string fixed(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", x);
  return buf;
}

// Draws clauses until m are kept. With a planted solution, a clause that the hidden assignment
// falsifies is thrown away and redrawn, about one in 2^k. Repeated clauses are kept, and n must be
// at least k or distinct_clause never finishes.
void random_ksat(Rng& r, int k, int n, bool planted, Built* b) {
  std::vector<bool> hidden(n + 1);
  // Drawn even when nothing is planted, so these n draws are part of what a seed means; skipping
  // them would change the uniform formulas too.
  for (int v = 1; v <= n; ++v) hidden[v] = r.chance(50);
  const int m = static_cast<int>(std::lround(threshold_ratio(k) * n));
  while (static_cast<int>(b->clauses.size()) < m) {
    std::vector<int> c = distinct_clause(r, n, k);
    bool satisfied = !planted;
    for (int l : c) satisfied = satisfied || hidden[l > 0 ? l : -l] == (l > 0);
    if (satisfied) b->clauses.push_back(c);
  }
  b->vars = n;
  b->known = planted ? Verdict::Sat : Verdict::Unknown;
  b->what = std::string(planted ? "random " : "uniform random ") + std::to_string(k) + "-SAT" +
            (planted ? " with a planted solution" : "") + ", ratio " + fixed(threshold_ratio(k));
}

// Variable var(p, h) means pigeon p sits in hole h, numbered row by row from 1: with 4 holes,
// pigeon 1 in hole 2 is 1*4 + 2 + 1 = 7.
void pigeonhole(int holes, int pigeons, Built* b) {
  auto var = [holes](int p, int h) { return p * holes + h + 1; };
  for (int p = 0; p < pigeons; ++p) {
    std::vector<int> c;
    for (int h = 0; h < holes; ++h) c.push_back(var(p, h));
    b->clauses.push_back(c);
  }
  // No two pigeons share a hole. Nothing forbids a pigeon from sitting in two holes, as that never
  // helps to fit more pigeons.
  for (int h = 0; h < holes; ++h)
    for (int p = 0; p < pigeons; ++p)
      for (int q = p + 1; q < pigeons; ++q) b->clauses.push_back({-var(p, h), -var(q, h)});
  b->vars = holes * pigeons;
  b->known = pigeons > holes ? Verdict::Unsat : Verdict::Sat;
  b->what = "pigeonhole: " + std::to_string(pigeons) + " pigeons in " + std::to_string(holes) + " holes";
}

// Every edge of a 3-regular graph (a cycle plus a random perfect matching) is
// a variable; each vertex requires the parity of its edges to equal its
// charge. Satisfiable exactly when the charges add up to an even number.
void tseitin(Rng& r, int n, bool odd, Built* b) {
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  auto adjacent = [n](int u, int v) { return (u + 1) % n == v || (v + 1) % n == u; };
  // Pairs of neighbours in `order` form the matching, so n has to be even. Shuffles until no pair
  // is also a cycle edge. If 1000 shuffles all clash, the last one is used: a doubled edge is
  // still two variables, so the parity argument holds.
  for (int tries = 0; tries < 1000; ++tries) {
    for (int i = n - 1; i > 0; --i) std::swap(order[i], order[r.below(i + 1)]);
    bool clash = false;
    for (int i = 0; i < n; i += 2) clash = clash || adjacent(order[i], order[i + 1]);
    if (!clash) break;
  }
  std::vector<std::vector<int>> incident(n);
  int edges = 0;
  for (int u = 0; u < n; ++u) {
    ++edges;
    incident[u].push_back(edges);
    incident[(u + 1) % n].push_back(edges);
  }
  for (int i = 0; i < n; i += 2) {
    ++edges;
    incident[order[i]].push_back(edges);
    incident[order[i + 1]].push_back(edges);
  }
  int total = 0;
  std::vector<int> charge(n);
  for (int u = 0; u < n; ++u) total += charge[u] = r.below(2);
  // Each edge counts at both its ends, so the vertex parities sum to an even number and only the
  // parity of the total charge matters; flipping one charge sets it. The cycle keeps the graph
  // connected, without which an even total would not be enough.
  if (total % 2 != (odd ? 1 : 0)) charge[n - 1] ^= 1;
  for (int u = 0; u < n; ++u) {
    const std::vector<int>& e = incident[u];
    for (int s = 0; s < 8; ++s) {  // s: bit j set when edge j is true
      // Each assignment with the wrong parity gets a clause that forbids it, four per vertex. With
      // charge 1, s = 3 sets edges 0 and 1, an even count, so the clause is -e0, -e1, e2.
      if (std::popcount(static_cast<unsigned>(s)) % 2 == charge[u]) continue;
      b->clauses.push_back({(s & 1) ? -e[0] : e[0], (s & 2) ? -e[1] : e[1], (s & 4) ? -e[2] : e[2]});
    }
  }
  b->vars = edges;
  b->known = odd ? Verdict::Unsat : Verdict::Sat;
  b->what = std::string("parity: Tseitin formula of a random 3-regular graph on ") + std::to_string(n) + " vertices, " +
            (odd ? "odd" : "even") + " total charge";
}

// Three colours, a planted colouring, about 2.3 edges per vertex, each edge
// joining two vertices of different planted colours.
void colouring(Rng& r, int n, Built* b) {
  std::vector<int> colour(n);
  for (int& c : colour) c = r.below(3);
  auto var = [](int v, int c) { return 3 * v + c + 1; };
  for (int v = 0; v < n; ++v) {
    b->clauses.push_back({var(v, 0), var(v, 1), var(v, 2)});
    for (int c = 0; c < 3; ++c)
      for (int d = c + 1; d < 3; ++d) b->clauses.push_back({-var(v, c), -var(v, d)});
  }
  // The cap on tries ends the loop when a small graph has too few pairs of different colours; with
  // n = 1 there are none. The text reports the edges actually found.
  const long want = std::lround(2.3 * n);
  std::set<std::pair<int, int>> edges;
  for (int tries = 0; static_cast<long>(edges.size()) < want && tries < 100 * want; ++tries) {
    int u = r.below(n), v = r.below(n);
    if (colour[u] == colour[v]) continue;
    // Stored smaller end first, so (u, v) and (v, u) count as one edge.
    if (!edges.insert({std::min(u, v), std::max(u, v)}).second) continue;
    for (int c = 0; c < 3; ++c) b->clauses.push_back({-var(u, c), -var(v, c)});
  }
  b->vars = 3 * n;
  b->known = Verdict::Sat;
  b->what = "3-colouring of a random graph on " + std::to_string(n) + " vertices with " + std::to_string(edges.size()) +
            " edges and a planted colouring";
}

// Gates in Tseitin form: each gate output is a new variable tied to its inputs.
struct Circuit {
  // Not owned. Gates add their clauses here and take their numbers from b->vars, so all parts of
  // one formula have to share the same Built.
  Built* b;
  int fresh() { return ++b->vars; }
  int and2(int x, int y) {
    int g = fresh();
    b->clauses.insert(b->clauses.end(), {{-g, x}, {-g, y}, {g, -x, -y}});
    return g;
  }
  // By De Morgan, with one AND gate. The result is a negative literal, so gate inputs and outputs
  // are signed literals, not plain variable numbers.
  int or2(int x, int y) { return -and2(-x, -y); }
  int xor2(int x, int y) {
    int g = fresh();
    b->clauses.insert(b->clauses.end(), {{-g, x, y}, {-g, -x, -y}, {g, -x, y}, {g, x, -y}});
    return g;
  }
  std::vector<int> inputs(int n) {
    std::vector<int> x(n);
    for (int& v : x) v = fresh();
    return x;
  }
  // At least one of the pairs differs.
  void differ(const std::vector<int>& x, const std::vector<int>& y) {
    // One XOR per position, true where the two bits differ, and one clause asking for a true one.
    // y must be at least as long as x.
    std::vector<int> any;
    for (size_t i = 0; i < x.size(); ++i) any.push_back(xor2(x[i], y[i]));
    b->clauses.push_back(any);
  }
};

enum class Carry { Propagate, Majority, Broken };

// x + y, ripple carry, |x| + 1 bits. The carry of bit i is (x&y) | (c&(x^y))
// or the majority of three products; Broken drops the carry-in term at `broken`.
std::vector<int> ripple_add(Circuit& k, const std::vector<int>& x, const std::vector<int>& y, Carry style,
                            size_t broken = 0) {
  std::vector<int> sum;
  int c = 0;  // no carry into bit 0
  for (size_t i = 0; i < x.size(); ++i) {
    int half = k.xor2(x[i], y[i]);
    // Literal 0 stands for an absent signal and must not reach a gate. Only bit 0 gets here, and
    // it ignores `style`, so `broken` has an effect only from 1 up.
    if (c == 0) {
      sum.push_back(half);
      c = k.and2(x[i], y[i]);
      continue;
    }
    sum.push_back(k.xor2(half, c));
    // Broken loses a passed-along carry at bit `broken`. With 2 bits and broken = 1, 1 + 3 carries
    // into bit 1, where half is 1 but x&y is 0, so the sum comes out as 0 instead of 4.
    if (style == Carry::Propagate || (style == Carry::Broken && i != broken))
      c = k.or2(k.and2(x[i], y[i]), k.and2(c, half));
    else if (style == Carry::Majority)
      c = k.or2(k.or2(k.and2(x[i], y[i]), k.and2(x[i], c)), k.and2(y[i], c));
    else
      c = k.and2(x[i], y[i]);
  }
  sum.push_back(c);
  return sum;
}

// Shift-and-add array multiplier, |x| + |y| bits.
std::vector<int> multiply(Circuit& k, const std::vector<int>& x, const std::vector<int>& y) {
  std::vector<int> acc;
  for (size_t j = 0; j < y.size(); ++j) {
    std::vector<int> row;
    for (int xi : x) row.push_back(k.and2(xi, y[j]));
    if (j == 0) {
      acc = row;
      continue;
    }
    // Add the row at offset j: acc holds bits 0 .. j+|x|-2.
    int c = 0;
    // Each column adds up to three bits: the row's, acc's and the carry. The two half adders in
    // the inner loop cannot both carry, so OR-ing their carries is exact.
    for (size_t i = 0; i < row.size(); ++i) {
      size_t at = j + i;
      // Only at j = 1 does the row's last bit lie past acc; later rows end on the carry pushed by
      // the row before. For 3 by 3 bits acc grows from 3 to 5 to 6.
      int a = at < acc.size() ? acc[at] : 0;
      int s = row[i];
      int carry = 0;
      for (int in : {a, c}) {
        if (in == 0) continue;
        int both = k.and2(s, in);
        s = k.xor2(s, in);
        carry = carry == 0 ? both : k.or2(carry, both);
      }
      c = carry;
      if (at < acc.size())
        acc[at] = s;
      else
        acc.push_back(s);
    }
    acc.push_back(c);  // |x| >= 2, so the row's top bit always carries out
  }
  return acc;
}

// Both adders read the same inputs, so a solution is an input pair on which their sums differ.
void adder_miter(int bits, bool broken, Built* b) {
  Circuit k{b};
  std::vector<int> x = k.inputs(bits), y = k.inputs(bits);
  std::vector<int> one = ripple_add(k, x, y, Carry::Propagate);
  std::vector<int> two = ripple_add(k, y, x, broken ? Carry::Broken : Carry::Majority, bits / 2);
  k.differ(one, two);
  b->known = broken ? Verdict::Sat : Verdict::Unsat;
  b->what = "adder equivalence: " + std::to_string(bits) + "-bit ripple-carry x+y against y+x with " +
            (broken ? "a carry gate missing at bit " + std::to_string(bits / 2) : std::string("majority carries"));
}

void multiplier_miter(int bits, Built* b) {
  Circuit k{b};
  std::vector<int> x = k.inputs(bits), y = k.inputs(bits);
  k.differ(multiply(k, x, y), multiply(k, y, x));
  b->known = Verdict::Unsat;
  b->what = "multiplier equivalence: " + std::to_string(bits) + "-bit shift-and-add x*y against y*x";
}

bool is_prime(uint64_t n) {
  if (n < 2) return false;
  for (uint64_t d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

uint64_t random_prime(Rng& r, int bits) {  // a prime of exactly `bits` bits
  for (;;) {
    // The top bit gives the exact length and the low bit makes n odd: for 5 bits, an odd number
    // from 17 to 31.
    uint64_t n = (uint64_t{1} << (bits - 1)) | (r.next() & ((uint64_t{1} << (bits - 1)) - 1)) | 1;
    if (bits == 2) n = r.chance(50) ? 2 : 3;
    if (is_prime(n)) return n;
  }
}

// p * q = N with p, q >= 2, each of bits-1 bits: satisfiable exactly when N is composite.
void factoring(Rng& r, int bits, bool semiprime, Built* b) {
  uint64_t n;
  // A product of two primes can come out one bit short, so it is redrawn until its top bit is set.
  // With bits = 4 the factors are 2 or 3, and only 3*3 = 9 passes.
  do {
    n = semiprime ? random_prime(r, bits / 2) * random_prime(r, bits - bits / 2) : random_prime(r, bits);
  } while (n >> (bits - 1) != 1);
  Circuit k{b};
  // A factor of N other than N itself is at most N/2, which fits in bits - 1 bits.
  std::vector<int> p = k.inputs(bits - 1), q = k.inputs(bits - 1);
  std::vector<int> product = multiply(k, p, q);
  for (size_t i = 0; i < product.size(); ++i) b->clauses.push_back({(n >> i) & 1 ? product[i] : -product[i]});
  b->clauses.push_back(std::vector<int>(p.begin() + 1, p.end()));
  b->clauses.push_back(std::vector<int>(q.begin() + 1, q.end()));
  b->known = semiprime ? Verdict::Sat : Verdict::Unsat;
  b->what = "factoring: p*q = " + std::to_string(n) + " (" + (semiprime ? "a product of two primes" : "a prime") +
            ") with p, q >= 2, shift-and-add multiplier";
}

// generate_family picks its builder by these names, reading prefixes, the first letter and the
// last digit, so a rename can change behaviour. `seeded` may be false only where the builder draws
// nothing, since file names and the command in the text then leave the seed out.
const std::vector<FormulaFamily> kFamilies = {
    {"rand3", "variables", true, "uniform random 3-SAT at ratio 4.26"},
    {"rand4", "variables", true, "uniform random 4-SAT at ratio 9.93"},
    {"rand5", "variables", true, "uniform random 5-SAT at ratio 21.11"},
    {"plant3", "variables", true, "random 3-SAT at ratio 4.26 satisfied by a hidden assignment (SAT)"},
    {"plant4", "variables", true, "random 4-SAT at ratio 9.93 satisfied by a hidden assignment (SAT)"},
    {"plant5", "variables", true, "random 5-SAT at ratio 21.11 satisfied by a hidden assignment (SAT)"},
    {"php", "holes", false, "holes+1 pigeons in the holes (UNSAT)"},
    {"php-fit", "holes", false, "as many pigeons as holes (SAT)"},
    {"parity-odd", "vertices", true, "Tseitin parity of a random 3-regular graph, odd charge (UNSAT)"},
    {"parity-even", "vertices", true, "Tseitin parity of a random 3-regular graph, even charge (SAT)"},
    {"color", "vertices", true, "3-colouring of a random graph with a planted colouring (SAT)"},
    {"addmiter", "bits", false, "two ripple-carry adders differ somewhere (UNSAT)"},
    {"addmiter-bug", "bits", false, "the same with one carry gate broken (SAT)"},
    {"multmiter", "bits", false, "x*y and y*x differ somewhere (UNSAT)"},
    {"factor-prime", "bits of N", true, "factoring a prime N (UNSAT)"},
    {"factor-semi", "bits of N", true, "factoring a product of two primes (SAT)"},
};

}  // namespace

const std::vector<FormulaFamily>& formula_families() { return kFamilies; }

bool generate_family(std::string_view family, int size, uint64_t seed, GeneratedCnf* out, std::string* error) {
  const FormulaFamily* f = nullptr;
  for (const FormulaFamily& candidate : kFamilies)
    if (family == candidate.name) f = &candidate;
  if (!f) {
    *error = "unknown family " + std::string(family);
    return false;
  }
  const std::string_view name = f->name;
  // The default range serves `color`. The lower bounds protect the builders: 6 variables cover the
  // 5 distinct ones a 5-SAT clause needs, and the multiplier needs inputs of at least 2 bits.
  int lo = 1, hi = 100000;
  if (name.starts_with("rand") || name.starts_with("plant"))
    lo = 6;
  else if (name.starts_with("php"))
    lo = 1, hi = 30;
  else if (name.starts_with("parity"))
    lo = 4, hi = 100000;
  else if (name.starts_with("addmiter"))
    lo = 2, hi = 4096;
  else if (name == "multmiter")
    lo = 2, hi = 64;
  else if (name.starts_with("factor"))
    lo = 4, hi = 62;
  if (size < lo || size > hi || (name.starts_with("parity") && size % 2 != 0)) {
    *error = std::string(f->name) + ": size (" + f->size + ") must be " + std::to_string(lo) + " to " +
             std::to_string(hi) + (name.starts_with("parity") ? " and even" : "");
    return false;
  }
  Rng r = seeded_rng(seed);
  Built b;
  if (name.starts_with("rand") || name.starts_with("plant"))
    random_ksat(r, name.back() - '0', size, name[0] == 'p', &b);
  else if (name == "php")
    pigeonhole(size, size + 1, &b);
  else if (name == "php-fit")
    pigeonhole(size, size, &b);
  else if (name.starts_with("parity"))
    tseitin(r, size, name == "parity-odd", &b);
  else if (name == "color")
    colouring(r, size, &b);
  else if (name.starts_with("addmiter"))
    adder_miter(size, name == "addmiter-bug", &b);
  else if (name == "multmiter")
    multiplier_miter(size, &b);
  else
    factoring(r, size, name == "factor-semi", &b);

  GeneratedCnf g;
  g.family = f->name;
  g.known = b.known;
  g.formula.varsNum = b.vars;
  g.formula.declaredClauses = static_cast<int>(b.clauses.size());
  for (const std::vector<int>& c : b.clauses) add_clause(&g.formula, c.data(), static_cast<int>(c.size()));
  // write_formula_set parses this line: it skips the leading "c ", takes the text up to the first
  // ';' as notes and the rest as the command. So `what` must hold no semicolon, tab or line break.
  g.text = "c ";
  g.text += b.what;
  g.text += "; satgen --family ";
  g.text += f->name;
  g.text += " " + std::to_string(size);
  if (f->seeded) g.text += " " + std::to_string(seed);
  g.text += "\n";
  g.text += format_cnf(g.formula);
  *out = std::move(g);
  return true;
}
