// Choosing the decision code of a new level, under the five strategies,
// and the model when no variable is left free.
#pragma once

#include "store.h"

// Every unwind forgets what the choices kept between decisions: the choice
// stack is emptied and the static scan starts again from the first variable.
inline void reset_choices(CHpGNO83 *ch) {
    ch->choice.pnt_var_choi_stack = -1;
    ch->choice.pnt_ves_choi_stack = -1;
    ch->choice.static_scan_from = 0;
}

// Chooses the decision of level cur_lev by the strategy in force and puts
// it in left_choi_lit[cur_lev]; returns 1. With no variable free it writes
// the model instead (result = RESULT_MODEL, back_lev = min_lev) and returns 0.
int is_branch_litO85(CHpGNO83 *ch);
// Strategy 0: branches in the best of the newest usable learned cube and
// up to 50 older ones (ncl_br); falls back to choice_va2_opt_O85.
int choice_stack_wide_O85(CHpGNO83 *ch);
// Strategy 1: the free code of the newest learned cube with a free code
// that weighs most by level (var_gl) and activity.
int choice_stack_glu_O85(CHpGNO83 *ch);
// Strategy 2: the lowest free variable, its positive code.
int choice_statO85(CHpGNO83 *ch);
// Strategy 3, and the fall-back of the others: the most active free
// variable from the choice stack (rebuilt when used up), its polarity by
// the look-ahead get_lit_ves_O85.
int choice_va2_opt_O85(CHpGNO83 *ch);
// Strategy 4: the most active open code of the newest usable learned cube.
int choice_stack_lia_O85(CHpGNO83 *ch);
// How much making l true would force, counted up to a little over 100.
// Reads the search state only.
int get_lit_ves_O85(int32_t l, CHpGNO83 *ch);
// 64 times the activity on cube c's true codes per code plus open code;
// -1 for a dead cube. Reads the search state only.
int get_cub_est(int32_t c, CHpGNO83 *ch);
// 1 when cube c is dead: the complement of one of its codes is true.
int is_udO85(const CHpGNO83 *ch, int32_t c);
// 1 when cube c has two or more codes, both guards free and every other
// code true: one decision from a unit.
int is_ves2_and_neudO85(const CHpGNO83 *ch, int32_t c);
// The same for a cube guarded by l; its other guard goes to *o.
int is_ves2_and_neudO85(const CHpGNO83 *ch, int32_t c, int32_t l, int32_t *o);
// Sorts a[0 .. n) descending, moving b[] along (shell sort).
void Uponevoz_sh1(int32_t *a, int32_t *b, int32_t n);
// Writes the assignment into var_activity: 0 true, 1 false, 2 free.
void form_solutionB3_O85(CHpGNO83 *ch);
