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

// The search: implies, decides, analyses conflicts and backtracks until an
// answer, the time limit (cutOff seconds of processor time since start, a
// clock() reading) or a stop signal. Expects a built context; on algSat every
// variable has a stack entry, which the model printer reads.
AlgResult AlgMain(Cnf *cnf, double start, int32_t cutOff);
// Classifies a conflict Imply returned by the newest decision-like entry, the
// newest D2 decision and the kind of conflict. Expects a decision on the
// stack; changes nothing.
ConfCirc DetermineConfCirc(Cnf *cnf, CCBox *conflict);
// After implication without conflict: restarts when one is due, then queues
// the next literal of the AIS, or of the record being replayed, or else a
// decision request. Expects some variable still unassigned.
void GetLitToJump(Cnf *cnf);
