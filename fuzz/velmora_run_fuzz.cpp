// Whole velmora runs on small inputs with a one-second limit, under a few
// option sets chosen by the input's first byte. Any memory fault, leak or
// undefined behaviour is a finding; answers are checked by the differential runner.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"

int velmora_main(int argc, char** argv);  // the program's main, renamed for this build

namespace {

const std::vector<std::vector<std::string>> kOptionSets = {
    {},
    {"-ifPrepush", "1", "-restartAft", "2"},
    {"-ifAdd1UipClause", "2", "-ifSortInImply", "1", "-restartsStrategy", "5", "-restartAft", "2"},
    {"-ifAddClsAftConfChk", "1", "-restartDelayTimes", "2", "-restartAft", "2", "-qsNum", "1"},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_silence_stdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_formula_is_small(data, size)) return 0;
  std::vector<std::string> args = {"velmora", fuzz_input_file(data, size), "-cutOff", "1"};
  const std::vector<std::string>& extra = kOptionSets[size ? data[0] % kOptionSets.size() : 0];
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  velmora_main(static_cast<int>(args.size()), argv.data());
  return 0;
}
