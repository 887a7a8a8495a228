// The main search loop.
#pragma once

#include <csignal>

#include "cnf.h"

// Set by the stop signals (SIGINT, SIGTERM, SIGXCPU); the search then ends as
// when its time limit passes.
extern volatile sig_atomic_t searchStopRequested;

// Results of AlgMain.
enum AlgResult : int {
    algUnknownStamp = 0, // the generation counter ran out
    algSat = 1,          // every variable assigned without conflict
    algUnsat = 2,        // a conflict with no decision left
    algTimeOut = 3,      // time limit passed, or a stop signal came
};

// Set by the build when the input holds contradicting unit clauses or an
// empty clause; the search then answers unsatisfiable at once.
extern uint8_t ifUnsAftBuildCnf;

AlgResult AlgMain(Cnf *cnf, double start, int32_t cutOff);
ConfCirc DetermineConfCirc(Cnf *cnf, CCBox *conflict);
void GetLitToJump(Cnf *cnf);
