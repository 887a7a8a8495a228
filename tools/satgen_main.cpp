// satgen: writes generated formulas.
//   satgen SEED [--large]           the differential-test formula of a seed
//   satgen --family NAME SIZE [SEED] a formula of a named family
//   satgen --set NAME DIR           a whole set with its manifest.tsv
//   satgen --list                   the families and sets
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "formula_gen.h"

namespace {

// The digit test on the first character rejects what strtoull would take, such as "-1", " 7" or an
// empty string, and the test of end rejects trailing text such as "12x".
bool parse_number(const char* s, unsigned long long* value) {
  char* end = nullptr;
  *value = std::strtoull(s, &end, 10);
  return *s >= '0' && *s <= '9' && *end == '\0';
}

// Returns the exit status, so main can print the help and leave in one statement.
int usage() {
  std::fprintf(stderr,
               "usage: satgen SEED [--large]\n"
               "       satgen --family NAME SIZE [SEED]\n"
               "       satgen --set test|quick|medium DIR\n"
               "       satgen --list\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long long seed = 0, size = 0;
  std::string error;
  // The option forms are tried first. An option with the wrong argument count falls through to the
  // seed form, where parse_number refuses its leading dash and the help is printed.
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    std::printf("families (satgen --family NAME SIZE [SEED]):\n");
    for (const FormulaFamily& f : formula_families()) std::printf("  %-13s SIZE = %-10s %s\n", f.name, f.size, f.what);
    std::printf("sets (satgen --set NAME DIR):\n");
    for (const char* name : kFormulaSetNames) std::printf("  %-7s %zu files\n", name, formula_set(name).size());
    return 0;
  }
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--family") == 0) {
    // The limit of 1000000 keeps the later cast to int in range. Without a fifth argument seed
    // stays 0.
    if (!parse_number(argv[3], &size) || size > 1000000 || (argc == 5 && !parse_number(argv[4], &seed))) return usage();
    GeneratedCnf g;
    if (!generate_family(argv[2], static_cast<int>(size), seed, &g, &error)) {
      std::fprintf(stderr, "satgen: %s (satgen --list names the families)\n", error.c_str());
      return 2;
    }
    std::fwrite(g.text.data(), 1, g.text.size(), stdout);
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--set") == 0) {
    if (!write_formula_set(argv[2], argv[3], &error)) {
      std::fprintf(stderr, "satgen: %s\n", error.c_str());
      return 2;
    }
    std::printf("satgen: set %s: %zu files and manifest.tsv in %s\n", argv[2], formula_set(argv[2]).size(), argv[3]);
    return 0;
  }
  // A third argument other than --large leaves this false, and the next test then rejects the
  // call.
  bool large = argc == 3 && std::strcmp(argv[2], "--large") == 0;
  if (argc < 2 || argc > 3 || !parse_number(argv[1], &seed) || (argc == 3 && !large)) return usage();
  GeneratedCnf g = generate_cnf(seed, large);
  // A line starting with c is a DIMACS comment, so the output remains a readable formula.
  std::printf("c seed %llu family %s\n", seed, g.family);
  std::fwrite(g.text.data(), 1, g.text.size(), stdout);
  return 0;
}
