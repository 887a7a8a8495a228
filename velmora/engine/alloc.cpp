#include "alloc.h"

#include <cstdio>
#include <cstdlib>

FILE *outOfMemoryMessages = stdout;

[[noreturn]] void OutOfMemory() {
    fputs("c Out of memory\n", outOfMemoryMessages);
    fputs("s UNKNOWN\n", stdout);
    fflush(stdout);
    exit(0);
}

void *XMalloc(size_t bytes) {
    void *p = malloc(bytes ? bytes : 1);
    if (!p) OutOfMemory();
    return p;
}

void *XCalloc(size_t n, size_t size) {
    void *p = calloc(n ? n : 1, size ? size : 1);
    if (!p) OutOfMemory();
    return p;
}

void *XRealloc(void *p, size_t bytes) {
    void *q = realloc(p, bytes ? bytes : 1);
    if (!q) OutOfMemory();
    return q;
}
