// Active implication set (learned literals asserted before any decision)
// and the lists that decide when learned clauses and records are deleted.
#pragma once

#include "cnf.h"

void PushIntoAddImplSt(Cnf *cnf, int32_t lit);
void RemFromAisOnUnimply(Cnf *cnf, int32_t var);
void UpdateAddImplStInfo(Cnf *cnf, CCBox *rec, int32_t lit);
bool IfAddToAis(Cnf *cnf, int32_t a, int32_t b);
void RecreateConfOfAISVarIfNeeded(Cnf *cnf, int32_t var);
void DelClssFromList(Cnf *cnf, int32_t var);
void DelUsedConfsFromList(Cnf *cnf, int32_t var);
void DelConfFromAddedCCList(Cnf *cnf, CCBox *rec, int32_t maxPos);
// Deletes the conflict records whose confSeq lies strictly between fromSeq
// and toSeq, except those still serving the active implication set.
void DelCCsNotIncAISLeave(Cnf *cnf, uint64_t fromSeq, uint64_t toSeq);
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
