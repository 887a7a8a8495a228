// Built when no MPI library was found: --mpi says so instead of running.
#include <cstdio>

#include "portfolio.h"

int run_mpi(PortfolioOptions) {
    std::fprintf(stderr, "satfolio: built without MPI (install libopenmpi-dev and rebuild)\n");
    return 1;
}

int run_mpi_conquer(PortfolioOptions o) {
    return run_mpi(std::move(o));
}
