#include "contained_run.h"

#include <sanitizer/allocator_interface.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "exit_trap.h"

namespace {

// The blocks taken during the run and not yet freed: a linear-probing set of
// addresses in memory of its own, so that tracking allocates nothing, and
// the log of every block taken, so that emptying the set costs the run's
// allocations and not a sweep of the whole set.
constexpr size_t kSlots = size_t(1) << 22;
uintptr_t* slots = nullptr;
size_t liveCount = 0;
uintptr_t* taken = nullptr;
size_t takenNum = 0;
bool tracking = false;
bool overflow = false;  // more live blocks than the set holds

size_t SlotOf(uintptr_t p) { return (p >> 4) * 0x9E3779B97F4A7C15ull >> (64 - 22); }

void Insert(uintptr_t p) {
  if (liveCount >= kSlots / 2 || takenNum == kSlots) {
    overflow = true;
    return;
  }
  taken[takenNum++] = p;
  size_t i = SlotOf(p);
  while (slots[i] != 0) i = (i + 1) & (kSlots - 1);
  slots[i] = p;
  ++liveCount;
}

// Backward-shift deletion keeps every probe run unbroken. False when p is
// not in the set (taken before the run, or freed already).
bool Remove(uintptr_t p) {
  size_t i = SlotOf(p);
  while (slots[i] != p) {
    if (slots[i] == 0) return false;
    i = (i + 1) & (kSlots - 1);
  }
  --liveCount;
  for (size_t j = (i + 1) & (kSlots - 1); slots[j] != 0; j = (j + 1) & (kSlots - 1)) {
    size_t home = SlotOf(slots[j]);
    // slots[j] may move to i when its home is not in the run (i, j].
    if (((j - home) & (kSlots - 1)) >= ((j - i) & (kSlots - 1))) {
      slots[i] = slots[j];
      i = j;
    }
  }
  slots[i] = 0;
  return true;
}

void OnMalloc(const volatile void* p, size_t) {
  if (tracking && p) Insert(reinterpret_cast<uintptr_t>(p));
}

void OnFree(const volatile void* p) {
  if (tracking && p) Remove(reinterpret_cast<uintptr_t>(p));
}

void Setup() {
  void* m = mmap(nullptr, 2 * kSlots * sizeof(uintptr_t), PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) {
    std::perror("fuzz: block set");
    std::abort();
  }
  slots = static_cast<uintptr_t*>(m);
  taken = slots + kSlots;
  if (!__sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree)) {
    std::fputs("fuzz: cannot install the allocation hooks\n", stderr);
    std::abort();
  }
}

// The mappings made during the run and not yet unmapped (velmora maps its
// clause arena and its variable records). A target that uses this file links
// with -Wl,--wrap=mmap,--wrap=munmap, so the program's calls come here.
struct Mapping {
  void* addr;
  size_t len;
};
Mapping mappings[64];
size_t mappingsNum = 0;

}  // namespace

extern "C" void* __real_mmap(void* addr, size_t len, int prot, int flags, int fd, off_t off);
extern "C" int __real_munmap(void* addr, size_t len);

extern "C" void* __wrap_mmap(void* addr, size_t len, int prot, int flags, int fd, off_t off) {
  void* p = __real_mmap(addr, len, prot, flags, fd, off);
  if (tracking && p != MAP_FAILED) {
    if (mappingsNum == sizeof mappings / sizeof mappings[0]) {
      std::fputs("fuzz: too many mappings in one run\n", stderr);
      std::abort();
    }
    mappings[mappingsNum++] = Mapping{p, len};
  }
  return p;
}

extern "C" int __wrap_munmap(void* addr, size_t len) {
  if (tracking)
    for (size_t i = 0; i < mappingsNum; ++i)
      if (mappings[i].addr == addr) {
        mappings[i] = mappings[--mappingsNum];
        break;
      }
  return __real_munmap(addr, len);
}

int fuzz_contained_run(void (*body)(void*), void* arg) {
  if (!slots) Setup();
  overflow = false;
  tracking = true;
  const int status = fuzz_trap_exits(body, arg);
  tracking = false;
  if (status >= 0 && overflow)
    std::fputs("fuzz: more live blocks at a trapped exit than tracked; the rest leak\n", stderr);
  // After a normal return the blocks left (the results the body hands back,
  // or a leak for the leak checker to find) stay.
  for (size_t i = 0; i < takenNum && liveCount > 0; ++i)
    if (Remove(taken[i]) && status >= 0) std::free(reinterpret_cast<void*>(taken[i]));
  takenNum = 0;
  if (overflow) {  // blocks the log missed: start the next run with an empty set
    std::memset(slots, 0, kSlots * sizeof(uintptr_t));
    liveCount = 0;
  }
  // Mappings left after a normal return are the program's own business
  // (none is expected); after an exit they go back as the system would take them.
  if (status >= 0)
    for (size_t i = 0; i < mappingsNum; ++i) __real_munmap(mappings[i].addr, mappings[i].len);
  mappingsNum = 0;
  return status;
}
