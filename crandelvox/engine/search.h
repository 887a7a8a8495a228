// The search run: levels, the two propagation drivers, unwinding, restarts
// and review requests.
#pragma once

#include "store.h"

// One search run from level -1 until it unwinds past level 0: decides,
// propagates, learns and backjumps. Expects cur_lev = -1 and the run
// scalars set (min_lev, nb_test_conf). Leaves the outcome in result,
// review_request and no_memory, every level above 0 taken back.
void TautBO85_rs(CHpGNO83 *ch);
// The restart test before each decision: true, with back_lev = min_lev,
// when a stop signal came, when a review is due (too many new cubes or
// level-0 codes; sets review_request) or after conflicts deep in the tree.
// May rescale the variable activities.
int is_sbrosO85(CHpGNO83 *ch);
// Propagates the decision left_choi_lit[cur_lev]. Returns 1 on a conflict
// (the cube is learned, back_lev set) or a full arena, 0 when the level holds.
int SubstitutionB3L_BO85_rs(CHpGNO83 *ch);
// After a backjump to cur_lev, asserts the complement of dominator by the
// cube just learned and propagates it. Returns 1 on a new conflict (at
// level 0: result = RESULT_TAUTOLOGY, the tautology) or a full arena; 0 when it holds.
int SubstitutRO85_rs(CHpGNO83 *ch);
// Takes back every code made true at level cur_lev (expects cur_lev >= 1).
void recove_stateBO85_rs(CHpGNO83 *ch);
// Takes back every code fixed at level 0.
void recove_state0_BO85(CHpGNO83 *ch);
// Divides every variable activity and max_var_act by 4.
void resert_var_activityBO85(CHpGNO83 *ch);
