// Whole crandelvox runs on small inputs with tiny limits, the strategy and
// backtrack limit chosen by the input's first byte. A run returns its exit
// status, so the same process goes on to the next input; only running out of
// memory still ends the process, and that exit is trapped here.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cmdline.h"
#include "contained_run.h"
#include "driver.h"
#include "exit_trap.h"

namespace {

const char* const kBacktrackLimits[] = {"1", "10", "7000"};

// Everything that owns memory lives outside the trapped call, whose frame
// the trapped exit leaves without running destructors.
struct RunCall {
  std::vector<std::string> args;
  std::vector<char*> argv;
};

void run(void* arg) {
  RunCall* call = static_cast<RunCall*>(arg);
  St_dnf dnf{};
  RunOptions options;
  if (read_command_line(static_cast<int>(call->args.size()), call->argv.data(), &dnf, &options) == 0)
    OnBase_m1(call->argv[1], &dnf, &options);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_silence_stdout();
  // stdout's buffer is taken now, not inside a run that may end in an exit.
  std::fputc('\n', stdout);
  std::fflush(stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_formula_is_small(data, size)) return 0;
  unsigned pick = size ? data[0] : 0;
  RunCall call;
  call.args = {"crandelvox", fuzz_input_file(data, size), "b", kBacktrackLimits[pick % 3],
               "s", std::to_string(pick / 3 % 5), "t", "1"};
  for (std::string& a : call.args) call.argv.push_back(a.data());
  call.argv.push_back(nullptr);
  // Out of memory in set-up ends the run with what it holds: released here.
  fuzz_contained_run(run, &call);
  return 0;
}
