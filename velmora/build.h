// Clause-database build from the reader's list, and the teardown.
#pragma once

#include "cnf.h"
#include "params.h"
#include "reader.h"

// Set when the input holds contradicting unit clauses or an empty clause.
extern uint8_t ifUnsAftBuildCnf;

Cnf *BuildClausesNoTcl(ClsList *list, const Params *params);
void FreeCnf(Cnf *cnf);
