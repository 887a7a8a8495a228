// crandelvox: decides a DIMACS CNF by searching for a proof that its negation,
// read as a DNF of cubes, is a tautology.
//
// Until the search engine is linked in, the program parses its command line
// and reads the formula, then says that it cannot solve yet.
#include "crandelvox.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    St_dnf dnf{};
    if (read_command_line(argc, argv, &dnf)) return 1;
    if (raspok_dnf(argv[1], &dnf)) {
        std::fputs("input file format error\n", stderr);
        return 1;
    }
    std::free(dnf.lits);
    std::free(dnf.cl_begin);
    std::free(dnf.var_level);
    std::fputs("crandelvox: the search engine is not built yet\n", stderr);
    return 1;
}
