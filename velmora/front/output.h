// Result output of the entry routine: status line, model, statistics.
#pragma once

#include "cnf.h"

// Prints the status line for a result of AlgMain (1 SAT, 2 UNSAT, 0 or 3
// UNKNOWN) and returns the exit status that goes with it.
int PrintStatusLine(int algResult);
// The last variable the model lists, declaredVars being the problem line's
// count: all of them while those above the largest variable in a clause
// (usedVars) are at most 2^20 or no more than the used ones, else usedVars,
// so that an absurd declaration cannot make the model line huge.
uint32_t ModelLastVar(uint32_t usedVars, uint32_t declaredVars);
// The "v " lines for variables 1..lastVar, twenty to a line, ending in "0":
// each assigned variable of the context as the search left it; the
// variables above cnf->varsNum, which are in no clause, as false (the value
// a decision gives a variable without occurrences).
void ModelPrint(const Cnf* cnf, uint32_t lastVar);
// Prints the two "c " statistics lines, the run having taken seconds.
void PrintStatistics(const Cnf* cnf, double seconds);
