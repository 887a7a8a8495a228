// Conflict analysis: the implication cone of a conflict, conflict records,
// and the clause recorded from the literals of a conflict-check phase.
#pragma once

#include "cnf.h"

// Analyses a conflict Imply reported, classified as circ: counts it
// (confsNum), walks its implication cone, records the conflict record (and
// with ifAdd1UipClause a first-UIP clause) and updates the active
// implication set. Expects decisions on the stack; moves stamp on.
void AnalyzeNewConflict(Cnf *cnf, CCBox *conflict, ConfCirc circ);
// Marks the implication cone of the clause of cell in confMarks (stamp+1),
// raising confsInvolved and the score of every variable marked; sets
// confMinIvsPos and delClsOwnerVar from the cone. Reads the stack only.
void GetVarsInConf(Cnf *cnf, CCBox *cell);
// RecClsAndConf_(cnf, false, 0, ifCls): the record of the marked cone.
CCBox *RecClsAndConf(Cnf *cnf, bool *ifCls);
// RecClsAndConf_(cnf, true, lit, _): a conflict record only, ending in lit.
CCBox *RecConf(Cnf *cnf, int32_t lit);
// Builds the record of the decisions marked by GetVarsInConf (negated,
// newest last), links it into the added-clause list and, unless onlyConf or
// too long, watches it as a clause. Returns its last cell, or NULL for a
// single literal; *ifCls is false when it is a conflict record only.
CCBox *RecClsAndConf_(Cnf *cnf, bool onlyConf, int32_t lit, bool *ifCls);
// Records the clause of the literals on recClsSt (the replayed literals that
// took part in conflicts) and the newest D2 decision. Expects recClsSt not
// empty; watches the clause, or lists it in the AIS when it is a unit.
void RecClsFromConfIVSVars(Cnf *cnf);
