// Conflict analysis: the implication cone of a conflict, conflict records,
// and the clause recorded from the literals of a conflict-check phase.
#pragma once

#include "cnf.h"

void AnalyzeNewConflict(Cnf *cnf, CCBox *conflict, int circ);
void GetVarsInConf(Cnf *cnf, CCBox *cell);
CCBox *RecClsAndConf(Cnf *cnf, bool *ifCls);
CCBox *RecConf(Cnf *cnf, int32_t lit);
CCBox *RecClsAndConf_(Cnf *cnf, bool onlyConf, int32_t lit, bool *ifCls);
void RecClsFromConfIVSVars(Cnf *cnf);

// Allocates a recorded clause block of n cells and d1Slots d1Arr links with
// every per-cell saved slot at -1.
CCBox *AllocRecordedCC(uint32_t n, uint32_t d1Slots);
// Pops the n literals of st into a new recorded clause (no d1Arr) as their
// negations, newest literal in cell 0, chained from the last cell down like an
// input clause; returns the last cell.
CCBox *RecordedCCFromStack(Stack *st, int32_t n);
