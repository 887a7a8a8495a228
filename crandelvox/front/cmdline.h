// The command line: the run parameters and the output options.
#pragma once

#include <cstdint>

#include "dnf.h"

// What the command line asks beyond the search: the form of the output and
// the proof file.
struct RunOptions {
    int32_t output_form;     // 0 report, 1 report as c lines + s/v, 2 s/v only, 3 s/v + statistics
    const char* proof_file;  // nullptr: no proof
    int32_t proof_binary;    // 1: binary DRAT, 0: text
};
extern RunOptions run_options;

// Fills the run parameters of dnf and run_options from the arguments;
// returns 0 to go on, 1 after the usage text was printed (exit status 1),
// 2 after the help or version text (exit status 0).
int read_command_line(int argc, char** argv, St_dnf* dnf);
