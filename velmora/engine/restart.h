// Restarts: when they happen, the clauses they add, the interval strategies.
#pragma once

#include "cnf.h"

// Restarts, or starts or goes on delaying one until the stack has the shape
// OneFlipOnTopShape asks for; sets the next restart by restartsStrategy and
// adapts max1UIPLenToRec. A restart adds clauses of the D2 decisions, empties
// the stack (or its part above topIvsNum), sets restartState and moves stamp on.
void Restart(Cnf *cnf);
// Adds up to restartsMaxClssToRec clauses, one per D2 decision on the stack
// (its negation with the involved decisions and premises below it), then
// undoes the whole stack. Uses clsLitsSt.
void RestartsClsManage(Cnf *cnf);
// Adds the clause of the single D2 decision and the involved decision-like
// literals below it, undoing the stack down to topIvsNum. Expects the shape
// OneFlipOnTopShape tells; uses clsLitsSt.
void RestartAddCls(Cnf *cnf);
// Turns the literals on clsLitsSt into a watched clause of kind
// ccKindNotConflict, or a single one into a unit of the AIS; empties clsLitsSt.
void AddClsOnRestart(Cnf *cnf);
// True when the stack holds exactly one D2 decision, it is the newest
// decision-like entry, some D1 decision lies below and it checks no record.
bool OneFlipOnTopShape(Cnf *cnf);
