// The "c" lines satfolio writes while it races.
#pragma once

#include <string>

// Prints "c LABEL TEXT" on standard output and flushes it at once, so that
// the lines of a race show as they happen. `label` is empty, or names the rank
// under MPI ("rank 1: ").
void report(const std::string &label, const std::string &text);
