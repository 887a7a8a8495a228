// Deferred conflict checking after a flip, and the single-conflict blocks
// of prepush mode.
#pragma once

#include "cnf.h"

void PrepFirstConfForChk(Cnf *cnf, int32_t var);
bool PassToNextConfBefFuthExSt(Cnf *cnf);
bool PassToNextConfAftFuthExSt(Cnf *cnf);
CCBox *PushD1Block(Cnf *cnf, CCBox *conflict);
// Marks (prepushMarks) the held-back decisions the clause of cell depends on.
void PrePushGetVarsInConf_(Cnf *cnf, CCBox *cell);
// Hands the prepushed literals back to the implication queue in their order,
// so that a complete assignment ends up on the stack.
void RequeuePrepushed(Cnf *cnf);
