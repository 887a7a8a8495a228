// The model check before a satisfiable answer is printed.
#pragma once

#include "store.h"

// 1 when the assignment in var_activity (0 true, 1 false, 2 free)
// satisfies every cube's clause and every two-literal clause in the
// database, else 0.
int IsCorrectO85_rs(CHpGNO83* ch);
