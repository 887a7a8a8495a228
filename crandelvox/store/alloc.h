// Allocation that cannot fail quietly: the helpers of set-up, the reader,
// the report and the proof writer, and the one fatal exit left.
#pragma once

#include <cstddef>

// The one fatal exit left: a failed allocation writes "no memory" without a
// newline on stderr and ends the process with status 1.
[[noreturn]] void no_memory_exit();
// malloc that ends the run with "no memory" on failure; never returns null,
// also for 0 bytes.
void* alloc_or_exit(size_t bytes);
// The same with the bytes zeroed (calloc).
void* alloc_zeroed_or_exit(size_t bytes);
// n entries of T, uninitialised or zeroed, through the two above.
template <class T> T* alloc_array(size_t n) {
    return static_cast<T*>(alloc_or_exit(n * sizeof(T)));
}
template <class T> T* alloc_zeroed(size_t n) {
    return static_cast<T*>(alloc_zeroed_or_exit(n * sizeof(T)));
}
