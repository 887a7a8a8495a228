// The main search loop.
#pragma once

#include <csignal>

#include "cnf.h"

// Set by the stop signals (SIGINT, SIGTERM, SIGXCPU); the search then ends as
// when its time limit passes.
extern volatile sig_atomic_t searchStopRequested;

// Results of AlgMain.
enum : int { algUnknownStamp = 0, algSat = 1, algUnsat = 2, algTimeOut = 3 };

// Set by the build when the input holds contradicting unit clauses or an
// empty clause; the search then answers unsatisfiable at once.
extern uint8_t ifUnsAftBuildCnf;

int AlgMain(Cnf *cnf, double start, int32_t cutOff);
int DetermineConfCirc(Cnf *cnf, CCBox *conflict);
void GetLitToJump(Cnf *cnf);
