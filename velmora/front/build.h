// Clause-database build from the reader's list, and the teardown.
#pragma once

#include "cnf.h"
#include "params.h"
#include "reader.h"

// Releases the list's literals once the clauses are laid out (FreeClsList
// after it stays harmless).
Cnf *BuildClausesNoTcl(ClsList *list, const Params *params);
void FreeCnf(Cnf *cnf);
