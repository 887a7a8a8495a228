// satbrute: decides a small formula by trying every assignment.
//   satbrute FILE.cnf
// Prints "s SATISFIABLE" with a "v " model line, or "s UNSATISFIABLE";
// exits 10 or 20, and 2 when the file is unreadable or too large.
#include <cstdio>
#include <string>

#include "brute_force.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: satbrute FILE.cnf   (at most %d variables)\n", kBruteForceMaxVars);
    return 2;
  }
  CnfFormula f;
  std::string error;
  if (!read_cnf_file(argv[1], &f, &error)) {
    std::fprintf(stderr, "satbrute: %s: %s\n", argv[1], error.c_str());
    return 2;
  }
  if (f.varsNum > kBruteForceMaxVars) {
    std::fprintf(stderr, "satbrute: %d variables, at most %d\n", f.varsNum, kBruteForceMaxVars);
    return 2;
  }
  Model model;
  if (brute_force_solve(f, &model) == Verdict::Unsat) {
    std::printf("s UNSATISFIABLE\n");
    return 20;
  }
  std::printf("s SATISFIABLE\nv");
  for (int v = 1; v <= f.varsNum; ++v) std::printf(" %d", model[v] * v);
  std::printf(" 0\n");
  return 10;
}
