// Clause-database build from the reader's list, and the teardown.
#pragma once

#include "cnf.h"
#include "params.h"
#include "reader.h"

// Builds the solver context from the reader's list and the parameters:
// clause blocks watched on their last two literals, unit clauses in the AIS,
// initial scores, the queue, the stack and the containers. Releases the
// list's literals once the clauses are laid out (FreeClsList after it stays
// harmless); sets ifUnsAftBuildCnf for contradicting units or an empty clause.
Cnf *BuildClausesNoTcl(ClsList *list, const Params *params);
// Releases the context and everything it owns; NULL does nothing.
void FreeCnf(Cnf *cnf);
