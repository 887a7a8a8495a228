// The proof checker on arbitrary bytes: a formula, a line starting with '%'
// (where the strict reader stops), then a proof in either format. No memory
// fault, and a proof it accepts must refute a formula that is really
// unsatisfiable (decided by brute force for up to 20 variables).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "brute_force.h"
#include "drat_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t cut = input.find("\n%");
  if (cut == std::string_view::npos) return 0;
  size_t proofStart = input.find('\n', cut + 1);
  std::string_view proof = proofStart == std::string_view::npos ? "" : input.substr(proofStart + 1);
  CnfFormula f;
  std::string error;
  if (!parse_cnf(input.substr(0, cut + 1), &f, &error) || f.varsNum > 20) return 0;
  for (DratMode mode : {DratMode::Backward, DratMode::Forward}) {
    DratResult r = check_drat(f, proof, mode);
    Model model;
    if (r.verified && brute_force_solve(f, &model) == Verdict::Sat) {
      std::fprintf(stderr, "proof accepted for a satisfiable formula (%s mode)\n",
                   mode == DratMode::Forward ? "forward" : "backward");
      std::abort();
    }
  }
  return 0;
}
