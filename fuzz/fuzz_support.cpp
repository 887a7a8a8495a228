/*
 * Screens fuzz inputs by the numbers on their problem lines and hands them to the programs as a
 * file. The path is built on the first call and kept in a static string, so the returned pointer
 * stays valid and later calls overwrite the same file. An exit handler, registered once, deletes
 * it.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

void fuzz_silence_stdout() {
  if (!std::freopen("/dev/null", "w", stdout)) std::perror("fuzz: /dev/null");
}

static std::string inputPath;

static void remove_input_file() { unlink(inputPath.c_str()); }

const char* fuzz_input_file(const unsigned char* data, unsigned long size) {
  std::string& path = inputPath;
  if (path.empty()) {
    const char* dir = getenv("TMPDIR");
    path = std::string(dir ? dir : "/tmp") + "/fuzz-input-" + std::to_string(getpid()) + ".cnf";
    std::atexit(remove_input_file);
  }
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    std::perror(path.c_str());
    std::exit(2);
  }
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  return path.c_str();
}

bool fuzz_formula_is_small(const unsigned char* data, unsigned long size) {
  // An lzma header (5d 00 00, no checksum) names the decoder's dictionary
  // size, which velmora allocates up front: up to 4 GiB from 13 bytes.
  if (size >= 5 && data[0] == 0x5d && data[1] == 0 && data[2] == 0 &&
      (data[3] | data[4] << 8) > (64 << 20 >> 16))
    return false;
  for (unsigned long i = 0; i < size; ++i) {
    if (data[i] != 'p' || (i > 0 && data[i - 1] != '\n')) continue;
    unsigned long long number = 0;
    for (unsigned long j = i; j < size && data[j] != '\n'; ++j) {
      if (data[j] >= '0' && data[j] <= '9') {
        number = number * 10 + (data[j] - '0');
        // Tested after each digit, so number never exceeds 200009 and a long digit string cannot
        // overflow it; 20001 is refused at its fifth digit.
        if (number > 20000) return false;
      } else {
        number = 0;
      }
    }
  }
  return true;
}
