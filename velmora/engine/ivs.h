// Implied-variable stack: the assignment trail, its pops to the last
// decision of a kind, and the unassignment routines.
#pragma once

#include "cnf.h"

using UnimplyFn = void (*)(Cnf *cnf, int32_t var);

Ivs *IVSCreate(int32_t size);
void IVSDestroy(Ivs *ivs);
int32_t IVSPush(Cnf *cnf, Ivs *ivs, int32_t lit);
// Both pop from the top down to the last D1/D2 decision (IVSDelTillLastDecVar)
// or to the last decision-like entry (IVSDelTillLastConfPartVar) and return
// the literal of the deepest popped entry, 0 when there is none. A routine
// may be NULL only for a kind that cannot lie in the popped segment.
int32_t IVSDelTillLastDecVar(Cnf *cnf, Ivs *ivs, UnimplyFn d1Fn, UnimplyFn d2Fn, UnimplyFn aisFn,
                             UnimplyFn chkFn, UnimplyFn otherFn);
int32_t IVSDelTillLastConfPartVar(Cnf *cnf, Ivs *ivs, UnimplyFn d1Fn, UnimplyFn d2Fn,
                                  UnimplyFn aisFn, UnimplyFn chkFn, UnimplyFn otherFn);

void UnimplyChangeSide(Cnf *cnf, int32_t var);
void UnimplyD1Var(Cnf *cnf, int32_t var);
void UnimplyD2Var(Cnf *cnf, int32_t var);
void UnimplyD2VarDelRemD1Confs(Cnf *cnf, int32_t var);
void UnimplyConfVar(Cnf *cnf, int32_t var);
void UnimplyAisVar(Cnf *cnf, int32_t var);
void UnimplyOtherVars(Cnf *cnf, int32_t var);

// Unlinks every record cell from the variable's d1ConfLst.
void ClearD1ConfLst(Cnf *cnf, Var *v);
// Pushes onto the stack, or in prepush mode onto the prepush stack.
int32_t IVSPushOrPrepush(Cnf *cnf, int32_t lit);
