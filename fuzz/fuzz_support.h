// What the fuzz targets share: quiet output, a size filter on the input and
// the input as a file.
#pragma once

// Sends the programs' console output to /dev/null so the fuzzer's own log stays readable.
void fuzz_silence_stdout();

// False when the problem line declares more than 20000 variables or
// clauses: the programs size their arrays from it, and gigabytes of set-up
// (or a static branching order that scans every variable per decision)
// are not what the fuzzer should spend its time on. Likewise an lzma header
// that asks for a dictionary over 64 MiB.
bool fuzz_formula_is_small(const unsigned char* data, unsigned long size);

// Writes the input to a file private to this process and returns its name.
const char* fuzz_input_file(const unsigned char* data, unsigned long size);
