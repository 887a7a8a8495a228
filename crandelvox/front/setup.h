// Database set-up: from the clauses in St_dnf to the cube store, the guard
// and two-literal lists and every search array, sized once; the one-time
// rebuild with more room, the level table and the final release.
#pragma once

#include <cstdint>

#include "dnf.h"
#include "store.h"

// The first database is a small one, sized for kEasyBacktracks backtracks,
// when the formula has at most kEasyMaxVars variables and kEasyMaxClauses
// clauses and the backtrack limit is more than twice that; it is rebuilt
// once for the full limit when it runs out (try_if_easy).
constexpr int32_t kEasyMaxVars = 9999;
constexpr int32_t kEasyMaxClauses = 39999;
constexpr int32_t kEasyBacktracks = 3000;

// Makes *ch a fresh record for nb_var variables and nb_cl clauses: the
// sizes and scalars that follow from them, and the report's start.
void init_CHpO83(int32_t nb_var, int32_t nb_cl, CHpGNO83* ch);
// Builds the database in ch from dnf (after init_CHpO83 and the strategy):
// cubes, guard and two-literal lists, every search array, the level table.
// Takes over dnf's clause stores (lits and cl_begin are left null). An
// empty clause sets result = RESULT_TAUTOLOGY. May override the strategy for formulas of
// a known shape.
void init_BO83(St_dnf* dnf, CHpGNO83* ch);
// The one-time rebuild after the small first database ran out: sizes for
// backtrack_limit, copies the cubes, relays the guard lists with room for
// every cube they guard. Clears try_if_easy; returns 1.
int reset_db_O83(int32_t backtrack_limit, CHpGNO83* ch);
// Fills my_log_glu from last_cl_class, max_glu and nb_zero_glu; may lower max_glu.
void init_my_log_gluO85(CHpGNO83* ch);
// The settings for random k-CNF near its threshold: strategy 3, block 1000.
void set_randO83(CHpGNO83* ch);
// Releases every array of the record and the report buffer.
void free_memO83(CHpGNO83* ch);
