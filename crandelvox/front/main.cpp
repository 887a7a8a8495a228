// crandelvox: decides a DIMACS CNF by searching for a proof that its negation,
// read as a DNF of cubes, is a tautology.
#include "cmdline.h"
#include "driver.h"
#include "signals.h"

int main(int argc, char** argv) {
    St_dnf dnf{};
    RunOptions options;
    const int stop = read_command_line(argc, argv, &dnf, &options);
    if (stop) return stop == 1 ? 1 : 0;
    install_stop_signals();
    return OnBase_m1(argv[1], &dnf, &options);
}
