// crandelvox: decides a DIMACS CNF by searching for a proof that its negation,
// read as a DNF of cubes, is a tautology.
#include "crandelvox.h"

int main(int argc, char** argv) {
    St_dnf dnf{};
    if (read_command_line(argc, argv, &dnf)) return 1;
    OnBase_m1(argv[1], &dnf);
}
