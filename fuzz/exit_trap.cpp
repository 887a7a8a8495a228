#include "exit_trap.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" [[noreturn]] void __real_exit(int status);

static std::jmp_buf trapPoint;
static bool trapArmed = false;

// Only exits from inside the trapped body come back; the fuzzer's own exits are real.
extern "C" [[noreturn]] void __wrap_exit(int status) {
  if (!trapArmed) __real_exit(status);
  trapArmed = false;
  std::longjmp(trapPoint, status + 1);
}

int fuzz_trap_exits(void (*body)(void*), void* arg) {
  int jumped = setjmp(trapPoint);
  if (jumped != 0) {
    std::fflush(stdout);
    return jumped - 1;
  }
  trapArmed = true;
  body(arg);
  trapArmed = false;
  return -1;
}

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
    __real_exit(2);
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
    if (data[i] != 'p') continue;
    // The readers take blanks (a carriage return too) before a problem line.
    unsigned long b = i;
    while (b > 0 && (data[b - 1] == ' ' || data[b - 1] == '\t' || data[b - 1] == '\r' ||
                     data[b - 1] == '\v' || data[b - 1] == '\f'))
      --b;
    if (b > 0 && data[b - 1] != '\n') continue;
    unsigned long long number = 0;
    for (unsigned long j = i; j < size && data[j] != '\n'; ++j) {
      if (data[j] >= '0' && data[j] <= '9') {
        number = number * 10 + (data[j] - '0');
        if (number > 20000) return false;
      } else {
        number = 0;
      }
    }
  }
  return true;
}
