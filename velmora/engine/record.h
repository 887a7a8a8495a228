// Conflict analysis: the implication cone of a conflict, conflict records,
// and the clause recorded from the literals of a conflict-check phase.
#pragma once

#include "cnf.h"

void AnalyzeNewConflict(Cnf *cnf, CCBox *conflict, ConfCirc circ);
void GetVarsInConf(Cnf *cnf, CCBox *cell);
CCBox *RecClsAndConf(Cnf *cnf, bool *ifCls);
CCBox *RecConf(Cnf *cnf, int32_t lit);
CCBox *RecClsAndConf_(Cnf *cnf, bool onlyConf, int32_t lit, bool *ifCls);
void RecClsFromConfIVSVars(Cnf *cnf);
