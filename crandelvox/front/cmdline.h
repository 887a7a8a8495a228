// The command line: the run parameters and the output options.
#pragma once

#include <cstdint>

#include "dnf.h"

// What the command line asks beyond the search: the form of the output and
// the proof file. The run driver owns it; the report reads the form.
struct RunOptions {
    int32_t output_form = 0;           // 0 report, 1 report as c lines + s/v, 2 s/v only, 3 s/v + statistics
    const char* proof_file = nullptr;  // nullptr: no proof; else one of argv's words
    int32_t proof_binary = 0;          // 1: binary DRAT, 0: text
};

// Fills the run parameters of dnf and *options from the arguments (both
// wholly: defaults where an option is not given); returns 0 to go on, 1
// after the usage text was printed (exit status 1), 2 after the help or
// version text (exit status 0).
int read_command_line(int argc, char** argv, St_dnf* dnf, RunOptions* options);
