// First-UIP clause derivation over implication layers.
#pragma once

#include "cnf.h"

CCBox *Add1UIPClause(Cnf *cnf, CCBox *conflict, int32_t *uipLit);
int32_t DistribClsToLayers(Cnf *cnf, CCBox *cell, int32_t *curLvlNum);
