// velmora's reader on arbitrary bytes: no memory fault, no leak, and when
// the bytes are strict DIMACS it keeps exactly the clauses they hold.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "contained_run.h"
#include "exit_trap.h"
#include "reader.h"
#include "same_clauses.h"

namespace {

struct Read {
  FILE* in;
  ClsList* list;
  bool ok;
};

void ReadAll(void* arg) {
  Read* r = static_cast<Read*>(arg);
  r->ok = ReadFromFileNoTcl(r->in, "fuzz.cnf", r->list);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_silence_stdout();  // the reader reports faults on standard output
  // stdout's buffer is taken now, not inside a run that may end in an exit.
  std::fputc('\n', stdout);
  std::fflush(stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_formula_is_small(data, size)) return 0;
  FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!in) return 0;
  std::setvbuf(in, nullptr, _IONBF, 0);  // no buffer taken inside the run
  ClsList list{};
  // Out of memory the reader ends the run as velmora would; that is no finding.
  Read read{in, &list, false};
  const bool exited = fuzz_contained_run(ReadAll, &read) >= 0;
  std::fclose(in);
  if (!exited && read.ok) {
    CnfFormula strict;
    std::string error;
    if (parse_cnf(std::string_view(reinterpret_cast<const char*>(data), size), &strict, &error) &&
        strict.varsNum == list.varsNum) {
      ClauseList kept(1);
      for (size_t i = 0; i < list.litsLen; ++i) {
        if (list.lits[i] == 0) kept.emplace_back();
        else kept.back().push_back(list.lits[i]);
      }
      kept.pop_back();
      expect_same_clauses(strict, kept, "velmora");
    }
    FreeClsList(&list);
  }
  return 0;
}
