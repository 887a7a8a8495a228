// Result output of the entry routine: status line, model, statistics.
#pragma once

#include "cnf.h"

// Prints the status line for a result of AlgMain (1 SAT, 2 UNSAT, 0 or 3
// UNKNOWN) and returns the exit status that goes with it.
int PrintStatusLine(int algResult);
void ModelPrint(const Cnf* cnf);
void PrintStatistics(const Cnf* cnf, double seconds);
