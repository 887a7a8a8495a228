// Whole crandelvox runs on small inputs with tiny limits, the strategy and
// backtrack limit chosen by the input's first byte. A run returns its exit
// status, so the same process goes on to the next input.
#include <cstdint>
#include <string>
#include <vector>

#include "cmdline.h"
#include "driver.h"
#include "fuzz_support.h"

namespace {

const char* const kBacktrackLimits[] = {"1", "10", "7000"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_silence_stdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_formula_is_small(data, size)) return 0;
  unsigned pick = size ? data[0] : 0;
  std::vector<std::string> args = {"crandelvox", fuzz_input_file(data, size), "b", kBacktrackLimits[pick % 3],
                                   "s", std::to_string(pick / 3 % 5), "t", "1"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  St_dnf dnf{};
  if (read_command_line(static_cast<int>(args.size()), argv.data(), &dnf) == 0) OnBase_m1(argv[1], &dnf);
  return 0;
}
