#include "portfolio.h"
int run_mpi_conquer(PortfolioOptions o) { return run_mpi(std::move(o)); }
