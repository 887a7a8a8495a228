// crandelvox's reader on arbitrary bytes: no memory fault, no leak (every
// failure returns with its buffers released), and when the bytes are strict
// DIMACS it keeps exactly the clauses they hold.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "reader.h"
#include "exit_trap.h"
#include "same_clauses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_formula_is_small(data, size)) return 0;
  St_dnf d{};
  if (raspok_dnf(fuzz_input_file(data, size), &d) != READ_OK) return 0;  // rejected, buffers released
  CnfFormula strict;
  std::string error;
  if (parse_cnf(std::string_view(reinterpret_cast<const char*>(data), size), &strict, &error) &&
      strict.varsNum == d.nb_var) {
    ClauseList kept;
    for (int32_t c = 0; c < d.nb_cl; ++c) {
      kept.emplace_back();
      for (const int32_t* p = d.cl_begin[c]; p < d.cl_begin[c + 1]; ++p)
        kept.back().push_back((*p & 1) ? -(*p / 2 + 1) : *p / 2 + 1);
    }
    expect_same_clauses(strict, kept, "crandelvox");
  }
  std::free(d.lits);
  std::free(d.cl_begin);
  std::free(d.var_level);
  return 0;
}
