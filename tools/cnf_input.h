// Reading an input file the way the solvers take it: a path or "-" for
// standard input, plain or compressed with gzip, bzip2, xz or lzma (told by
// the first bytes, never by the name), concatenated members or streams read
// as one.
#pragma once

#include <string>
#include <vector>

#include "cnf_formula.h"

// The name messages give the input: "<stdin>" for "-", else the path.
std::string input_shown_name(const std::string& path);

// Reads the whole input at `path` into *text, decompressed. On failure
// returns false with *error "NAME: what" (cannot open, read error, truncated
// or corrupt compressed data, bytes after the last compressed stream).
bool read_input_text(const std::string& path, std::string* text, std::string* error);

// read_input_text, then parse_cnf in `dialect`. Errors read "NAME: what" or
// "NAME:LINE: what"; each warning "NAME:LINE: what" or "NAME: what" is
// appended to *warnings when given. *text, when given, receives the
// decompressed text (the children of satfolio read it).
bool read_cnf_input(const std::string& path, CnfDialect dialect, CnfFormula* f, std::string* error,
                    std::vector<std::string>* warnings = nullptr, std::string* text = nullptr);
