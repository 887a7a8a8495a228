// Implied-variable stack: the assignment trail, its pops to the last
// decision of a kind, and the unassignment routines.
#pragma once

#include "cnf.h"

using UnimplyFn = void (*)(Cnf *cnf, int32_t var);

// An empty stack with room for size entries (every index -1); ends the run
// as unknown when memory runs out. IVSDestroy frees it (NULL does nothing).
Ivs *IVSCreate(int32_t size);
void IVSDestroy(Ivs *ivs);
// Pushes lit, whose variable PrepVarToImpl queued (stat set, statUnset), or
// for kDecisionMarker the best variable of the queue as a D1 decision; takes
// it out of the queue, sets its stack fields and, for a decision-like kind, a
// new level and the per-kind bookkeeping. Returns the literal pushed, 0 when
// the queue had none.
int32_t IVSPush(Cnf *cnf, Ivs *ivs, int32_t lit);
// Both pop from the top down to the last D1/D2 decision (IVSDelTillLastDecVar)
// or to the last decision-like entry (IVSDelTillLastConfPartVar) and return
// the literal of the deepest popped entry, 0 when there is none. A routine
// may be NULL only for a kind that cannot lie in the popped segment.
int32_t IVSDelTillLastDecVar(Cnf *cnf, Ivs *ivs, UnimplyFn d1Fn, UnimplyFn d2Fn, UnimplyFn aisFn,
                             UnimplyFn chkFn, UnimplyFn otherFn);
int32_t IVSDelTillLastConfPartVar(Cnf *cnf, Ivs *ivs, UnimplyFn d1Fn, UnimplyFn d2Fn,
                                  UnimplyFn aisFn, UnimplyFn chkFn, UnimplyFn otherFn);

// The unassignment routines, one per kind of popped entry. Each frees the
// variable (stat statUnset, no stack entry, its layer list emptied) and drops
// the AIS entries whose reasons it held; they differ in what else they keep.
// A D1 decision about to be flipped: keeps its involvement and most lists.
void UnimplyChangeSide(Cnf *cnf, int32_t var);
// A D1 decision given up: clears its involvement and AIS role, releases its
// deletion lists and starts watching its waiting clauses.
void UnimplyD1Var(Cnf *cnf, int32_t var);
// A D2 decision: as UnimplyConfVar, and lets go of its first-branch records.
void UnimplyD2Var(Cnf *cnf, int32_t var);
// As UnimplyD2Var after deleting the conflict part of every record in its
// d1ConfLst (their clause parts stay).
void UnimplyD2VarDelRemD1Confs(Cnf *cnf, int32_t var);
// A replayed literal: clears its involvement, lists its learned literal in
// the AIS again or forgets its role, releases its lists.
void UnimplyConfVar(Cnf *cnf, int32_t var);
// A literal taken from the AIS: releases its lists and makes it the next of
// the set to imply again (aisWaiting); drops a reason replaced meanwhile.
void UnimplyAisVar(Cnf *cnf, int32_t var);
// A clause-implied literal: clears its involvement, relinks its AIS node when
// it had one, releases its lists.
void UnimplyOtherVars(Cnf *cnf, int32_t var);

// Unlinks every record cell from the variable's d1ConfLst.
void ClearD1ConfLst(Cnf *cnf, Var *v);
// Pushes onto the stack, or in prepush mode onto the prepush stack.
int32_t IVSPushOrPrepush(Cnf *cnf, int32_t lit);
