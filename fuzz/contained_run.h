// Runs code that may end the process (velmora ends a run that is out of
// memory with exit) inside the fuzzer as the process would run it: an exit
// comes back as a status, and the heap blocks the code still held then,
// which the system would have taken back, are released, so they are neither
// reported as leaks nor kept for the rest of the fuzzing.
#pragma once

// Runs body(arg) with exits trapped (see exit_trap.h). Returns -1 when it
// returned normally, else the exit status it asked for. Blocks taken with
// malloc and its kin during the call and not freed by it are freed after a
// trapped exit; after a normal return they stay, for the leak checker. So
// are the mappings it made, when the target links with
// -Wl,--wrap=mmap,--wrap=munmap. Open files are not tracked: the body must
// not open one that would outlive an exit.
int fuzz_contained_run(void (*body)(void*), void* arg);
