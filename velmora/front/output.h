// Result output of the entry routine: status line, model, statistics.
#pragma once

#include "cnf.h"

// Prints the status line for a result of AlgMain (1 SAT, 2 UNSAT, 0 or 3
// UNKNOWN) and returns the exit status that goes with it.
int PrintStatusLine(int algResult);
// Prints the model as "v " lines from the stack entries, ending with 0.
void ModelPrint(const Cnf* cnf);
// Prints the two "c " statistics lines, the run having taken seconds.
void PrintStatistics(const Cnf* cnf, double seconds);
