// How satprep reads its input formula: the one place to change when the
// tools' reader learns compressed files.
#pragma once

#include <string>

#include "cnf_formula.h"

// Reads `path` ("-": standard input) strictly; errors read "FILE:LINE: what".
bool satprep_read_input(const char* path, CnfFormula* f, std::string* error);
