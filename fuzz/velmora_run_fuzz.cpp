// Whole velmora runs on small inputs with a one-second limit, under a few
// option sets chosen by the input's first byte. Any memory fault, leak or
// undefined behaviour is a finding; answers are checked by the differential runner.
// No input is turned away for its declared sizes: velmora pays only for the
// variables its clauses use, and a request too large for the fuzzing limits
// fails as a real one would, so velmora's own out-of-memory ending runs
// (trapped here, with the blocks it held released).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "contained_run.h"
#include "exit_trap.h"

int velmora_main(int argc, char** argv);  // the program's main, renamed for this build

namespace {

const std::vector<std::vector<std::string>> kOptionSets = {
    {},
    {"-ifPrepush", "1", "-restartAft", "2"},
    {"-ifAdd1UipClause", "2", "-ifSortInImply", "1", "-restartsStrategy", "5", "-restartAft", "2"},
    {"-ifAddClsAftConfChk", "1", "-restartDelayTimes", "2", "-restartAft", "2", "-qsNum", "1"},
};

// Standard input's buffer, so that reading it allocates nothing inside a run.
char stdinBuffer[1 << 16];

struct Run {
  std::vector<char*> argv;
};

void RunVelmora(void* arg) {
  Run* run = static_cast<Run*>(arg);
  velmora_main(static_cast<int>(run->argv.size()) - 1, run->argv.data());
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
  // The formula comes on standard input, so velmora opens no file that an
  // exit would leave open.
  if (!std::freopen(fuzz_input_file(data, size), "rb", stdin)) return 0;
  std::setvbuf(stdin, stdinBuffer, _IOFBF, sizeof stdinBuffer);
  std::vector<std::string> args = {"velmora", "-", "-cutOff", "1"};
  const std::vector<std::string>& extra = kOptionSets[size ? data[0] % kOptionSets.size() : 0];
  args.insert(args.end(), extra.begin(), extra.end());
  Run run;
  for (std::string& a : args) run.argv.push_back(a.data());
  run.argv.push_back(nullptr);
  fuzz_contained_run(RunVelmora, &run);
  return 0;
}
