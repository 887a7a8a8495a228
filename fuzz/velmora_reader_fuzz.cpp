// velmora's reader on arbitrary bytes: no memory fault, no leak, and when
// the bytes are strict DIMACS it keeps exactly the clauses they hold.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "reader.h"
#include "same_clauses.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_silence_stdout();  // the reader reports faults on standard output
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_formula_is_small(data, size)) return 0;
  FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!in) return 0;
  ClsList list;
  bool ok = ReadFromFileNoTcl(in, "fuzz.cnf", &list);
  std::fclose(in);
  if (ok) {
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
