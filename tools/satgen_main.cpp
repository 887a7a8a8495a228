// satgen: writes the generated formula of a seed to standard output.
//   satgen SEED [--large]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formula_gen.h"

int main(int argc, char** argv) {
  char* end = nullptr;
  unsigned long long seed = argc >= 2 ? std::strtoull(argv[1], &end, 10) : 0;
  bool large = argc == 3 && std::strcmp(argv[2], "--large") == 0;
  if (argc < 2 || argc > 3 || *end != '\0' || (argc == 3 && !large)) {
    std::fprintf(stderr, "usage: satgen SEED [--large]\n");
    return 2;
  }
  GeneratedCnf g = generate_cnf(seed, large);
  std::printf("c seed %llu family %s\n", seed, g.family);
  std::fwrite(g.text.data(), 1, g.text.size(), stdout);
  return 0;
}
