#include "alloc.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>

FILE *outOfMemoryMessages = stdout;

[[noreturn]] void OutOfMemory() {
    fputs("c Out of memory\n", outOfMemoryMessages);
    fputs("s UNKNOWN\n", stdout);
    fflush(stdout);
    exit(0);
}

// Big arrays (the clauses, the watch lists, the per-variable records) are
// reached at random, and on a large file their pages are first touched by
// the millions: in 2 MB pages there are 512 times fewer faults and TLB
// misses. Only the whole 4 kB pages inside the block are advised, and the
// advice is a hint the system may ignore.
void AdviseHugePages(void *p, size_t bytes) {
    constexpr uintptr_t kPage = 4096;
    constexpr size_t kHugeFrom = size_t(8) << 20;
    if (bytes < kHugeFrom) return;
    const uintptr_t beg = (reinterpret_cast<uintptr_t>(p) + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kPage - 1);
    if (end > beg) madvise(reinterpret_cast<void *>(beg), end - beg, MADV_HUGEPAGE);
}

void *XMalloc(size_t bytes) {
    void *p = malloc(bytes ? bytes : 1);
    if (!p) OutOfMemory();
    AdviseHugePages(p, bytes);
    return p;
}

// calloc of a fresh mapping touches nothing, so the advice comes in time.
void *XCalloc(size_t n, size_t size) {
    void *p = calloc(n ? n : 1, size ? size : 1);
    if (!p) OutOfMemory();
    AdviseHugePages(p, n * size);
    return p;
}

void *XRealloc(void *p, size_t bytes) {
    void *q = realloc(p, bytes ? bytes : 1);
    if (!q) OutOfMemory();
    AdviseHugePages(q, bytes);
    return q;
}

void *XMapZeroed(size_t bytes) {
    void *p = mmap(nullptr, bytes ? bytes : 1, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                   -1, 0);
    if (p == MAP_FAILED) OutOfMemory();
    AdviseHugePages(p, bytes);
    return p;
}

void XUnmap(void *p, size_t bytes) {
    if (p) munmap(p, bytes ? bytes : 1);
}
