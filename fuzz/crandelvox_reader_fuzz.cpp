// crandelvox's reader on arbitrary bytes: no memory fault, no leak (it ends
// the process on most faults, trapped here), and when the bytes are strict
// DIMACS it keeps exactly the clauses they hold.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "crandelvox.h"
#include "exit_trap.h"
#include "same_clauses.h"

namespace {

struct ReadCall {
  const char* path;
  St_dnf dnf{};
  bool failed = false;
};

void read_file(void* arg) {
  ReadCall* call = static_cast<ReadCall*>(arg);
  call->failed = raspok_dnf(call->path, &call->dnf);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_formula_is_small(data, size)) return 0;
  ReadCall call;
  call.path = fuzz_input_file(data, size);
  if (fuzz_trap_exits(read_file, &call) >= 0 || call.failed) return 0;  // rejected, buffers released
  St_dnf& d = call.dnf;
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
