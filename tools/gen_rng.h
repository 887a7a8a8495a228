// The generators' random numbers: splitmix64, so a seed gives the same
// formulas on every machine and compiler.
#pragma once

#include <cstdint>
#include <vector>

struct Rng {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>((static_cast<unsigned __int128>(next()) * n) >> 64); }
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  bool chance(int percent) { return below(100) < percent; }
};

// The generator for `seed`: the seed passes once through the output function,
// so seeds s and s+1 start at unrelated points of the sequence. (A state of
// seed times the step would make seed s+1 the same stream one draw later.)
inline Rng seeded_rng(uint64_t seed) {
  Rng mix{seed};
  return Rng{mix.next()};
}

// k distinct variables of 1..vars with random signs.
inline std::vector<int> distinct_clause(Rng& r, int vars, int k) {
  std::vector<int> c;
  while (static_cast<int>(c.size()) < k) {
    int v = r.between(1, vars);
    bool seen = false;
    for (int l : c) seen = seen || l == v || l == -v;
    if (!seen) c.push_back(r.chance(50) ? v : -v);
  }
  return c;
}
