// First-UIP clause derivation over implication layers.
#pragma once

#include "cnf.h"

// Derives the first-UIP clause of the conflict at the head cell conflict by
// walking implication layers; records and watches it when it is no longer
// than max1UIPLenToRec (counting short1UIPNum/long1UIPNum), bumping the scores
// of its literals. Returns its last cell and sets *uipLit to its literal, or
// NULL with *uipLit the UIP's variable when it would be a unit. Moves uipRound on.
CCBox *Add1UIPClause(Cnf *cnf, CCBox *conflict, int32_t *uipLit);
// Collects the not yet collected variables of the clause of cell into their
// layer lists (or uipLowLst below the current level), marking them with
// uipRound+1. Returns how many it collected; adds to *curLvlNum those at the
// current level.
int32_t DistribClsToLayers(Cnf *cnf, CCBox *cell, int32_t *curLvlNum);
