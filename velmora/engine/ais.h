// Active implication set (learned literals asserted before any decision)
// and the lists that decide when learned clauses and records are deleted.
#pragma once

#include "cnf.h"

// Lists lit as the newest of the set (moving its node to the front when it
// is listed already) and registers its aisCls, if any, in the rfaisLst of
// the clause's cell len-2.
void PushIntoAddImplSt(Cnf *cnf, int32_t lit);
// The variable is being unassigned: every AIS entry whose reason it held
// (its rfaisLst) leaves the set, and reasons no longer held are freed.
void RemFromAisOnUnimply(Cnf *cnf, int32_t var);
// After a conflict record that is also a clause: makes rec (its last cell,
// literal lit) the AIS reason of lit's variable when IfAddToAis allows and it
// beats the current one, or with rec NULL the learned unit -lit; sets the
// variable's aisType, keptAisConf and keepConfsFromIvsPos.
void UpdateAddImplStInfo(Cnf *cnf, CCBox *rec, int32_t lit);
// Whether a clause whose newest literal is on a's variable and second-newest
// on b's may serve as a's AIS reason, by the kinds of the two on the stack.
// Reads only.
bool IfAddToAis(Cnf *cnf, int32_t a, int32_t b);
// Before an AIS variable is popped: puts its reason clause back among the
// conflict records (added-clause list, involvement counts, d1ConfLst and
// delUsedConfLst memberships) when it had lost its conflict part and the
// variable took part in conflicts. Moves stamp on when it does.
void RecreateConfOfAISVarIfNeeded(Cnf *cnf, int32_t var);
// At the unassignment of var: unwatches and drops the recorded clauses its
// delClsLst owns (a conflict part stays as ccKindConflictOnly).
void DelClssFromList(Cnf *cnf, int32_t var);
// At the unassignment of var: drops the conflict part of every record in its
// delUsedConfLst.
void DelUsedConfsFromList(Cnf *cnf, int32_t var);
// Takes the record rec (last cell) out of the added-clause list, lowering the
// counts of its variables on the stack below maxPos and unlinking its list
// memberships; the record keeps living while it is a clause.
void DelConfFromAddedCCList(Cnf *cnf, CCBox *rec, int32_t maxPos);
// Deletes the conflict records whose confSeq lies strictly between fromSeq
// and toSeq, except those still serving the active implication set.
void DelCCsNotIncAISLeave(Cnf *cnf, uint64_t fromSeq, uint64_t toSeq);
// confSeq of a clause of the added-clause list, 0 for none.
inline uint64_t ConfSeqOf(CCBox *cls) {
    return cls ? TrailerOf(cls)->confSeq : 0;
}

// Unlinks the active-implication node of the variable from the set.
void UnlinkAisNode(Cnf *cnf, int32_t var);
// Links the variable's node as the newest of the set (aisType 1); it becomes
// the next to imply when none is waiting.
void LinkAisNodeAtFront(Cnf *cnf, int32_t var);
// Replaces a variable's aisCls / aisPrevCls, releasing the block it held
// when nothing else holds it any more.
void SetAisCls(Cnf *cnf, Var *v, CCBox *cls);
// Frees a recorded clause of kind 3 that no list, no reason and no
// active-implication entry refers to any more; returns true when freed.
bool ReleaseIfUnheld(Cnf *cnf, CCBox *last);
