// Heap blocks of velmora. Running out of memory leaves the run without an
// answer, so it ends as unknown at once instead of crashing later on a null
// block.
#pragma once
#include <cstddef>
#include <cstdio>

// Where the "c Out of memory" line goes: standard output, or standard error
// when the run prints only its s and v lines.
extern FILE *outOfMemoryMessages;

// Prints the unknown verdict and ends the run.
[[noreturn]] void OutOfMemory();
// malloc, calloc and realloc that end the run through OutOfMemory instead of
// returning NULL.
void *XMalloc(size_t bytes);
// Asks for 2 MB pages for a block of 8 MB or more (the X routines do it).
void AdviseHugePages(void *p, size_t bytes);
void *XCalloc(size_t n, size_t size);
void *XRealloc(void *p, size_t bytes);
// Zeroed pages of their own, so the block starts on a cache line; given
// back with XUnmap and the same size.
void *XMapZeroed(size_t bytes);
void XUnmap(void *p, size_t bytes);
