// crandelvox: decides a DIMACS CNF by searching for a proof that its negation,
// read as a DNF of cubes, is a tautology.
#include "cmdline.h"
#include "driver.h"
#include "proof.h"
#include "signals.h"

int main(int argc, char** argv) {
    St_dnf dnf{};
    const int stop = read_command_line(argc, argv, &dnf);
    if (stop) return stop == 1 ? 1 : 0;
    install_stop_signals();
    // Opened before reading, so a bad proof path fails before a long read.
    if (run_options.proof_file && !proof_open(run_options.proof_file, run_options.proof_binary)) return 1;
    return OnBase_m1(argv[1], &dnf);
}
