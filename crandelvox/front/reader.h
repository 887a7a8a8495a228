// The DIMACS reader.
#pragma once

#include "dnf.h"

// How reading the input ended. Only READ_OK leaves clauses in St_dnf.
enum ReadOutcome {
    READ_OK = 0,
    READ_FORMAT_ERROR, // described on stderr; the caller adds "input file format error"
    READ_FAILED,       // a failure with its own message on stderr (open, read, sizes)
};
// Reads the DIMACS file (or "-") into dnf: its clauses as codes, without
// repeated literals and without clauses that hold a literal and its
// complement, and the level section. Whatever the outcome, nothing is left
// allocated but what St_dnf then holds.
ReadOutcome raspok_dnf(const char* file_name, St_dnf* dnf);
