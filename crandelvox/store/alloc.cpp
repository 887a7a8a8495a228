// The allocation helpers and the fatal exit for want of memory.
#include "alloc.h"

#include <cstdio>
#include <cstdlib>

void no_memory_exit() {
    std::fputs("no memory", stderr);
    std::exit(1);
}

void *alloc_or_exit(size_t bytes) {
    // An empty array still gets a distinct block, so "null" always means failure.
    void *p = std::malloc(bytes ? bytes : 1);
    if (!p) no_memory_exit();
    return p;
}

void *alloc_zeroed_or_exit(size_t bytes) {
    void *p = std::calloc(bytes ? bytes : 1, 1);
    if (!p) no_memory_exit();
    return p;
}
