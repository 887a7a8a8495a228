// Deferred conflict checking after a flip, and the single-conflict blocks
// of prepush mode.
#pragma once

#include "cnf.h"

// Starts checking the records of the D2 decision var: chkConf becomes the
// first of its d1ConfLst, chkCursor the cell after var's own, and confToChk /
// ifConfToChkSame follow the next record. Expects a non-empty d1ConfLst.
void PrepFirstConfForChk(Cnf *cnf, int32_t var);
// A replayed record led to a conflict: moves the newest D2 decision on to its
// next record that differs from the prefix replayed so far, dropping the
// records passed. Returns false when none is left. The caller undoes the replay.
bool PassToNextConfBefFuthExSt(Cnf *cnf);
// The search came back to the newest D2 decision after a record was replayed
// whole and explored further: moves on to the next record. Returns false
// when none is left.
bool PassToNextConfAftFuthExSt(Cnf *cnf);
// Prepush mode met a conflict: gives every held-back literal back to the
// priority queue, then queues and implies one by one the held-back D1
// decisions the conflict depends on. Returns the first conflict this replay
// reaches, NULL when none. Empties prepushSt, ends prepush mode, moves stamp on.
CCBox *PushD1Block(Cnf *cnf, CCBox *conflict);
// Marks (prepushMarks) the held-back decisions the clause of cell depends on.
void PrePushGetVarsInConf_(Cnf *cnf, CCBox *cell);
// Hands the prepushed literals back to the implication queue in their order,
// so that a complete assignment ends up on the stack.
void RequeuePrepushed(Cnf *cnf);
