// Implication engine: the queue of literals to imply, watched-literal
// propagation over the literal chains of the clauses, and the watch lists.
#pragma once

#include "cnf.h"

// Queues lit with the given reason, status word and layer; queues the
// contradiction marker 0 when the variable already holds the other value.
void PrepVarToImpl(Cnf *cnf, int32_t lit, CCBox *reason, uint32_t stat, int32_t layer);
// Pushes the queued literals and propagates over the watch lists until the
// queue is empty or a conflict. Returns NULL without conflict, else the head
// cell of a falsified clause, &cnf->contrLitConf or &cnf->aisContrConf (with
// confVar set). Refreshes ccStamp of the records that imply.
CCBox *Imply(Cnf *cnf);
// Pushes every still-pending queued literal without propagating; used to
// flush the queue.
void IVSPushOrPrepushToBeImplied(Cnf *cnf);
