// The search engine: the routines the run driver calls, and the routines
// and scalars its own files share (the search loop, substitution and
// derivation, branching and the database review). It works on the data of
// store.h alone and knows nothing of the front end.
#pragma once

#include <cstdint>

#include "store.h"

// ---------------------------------------------------------------- called by the run driver
// One search run from level -1; the outcome is in result, review_request
// and no_memory.
void TautBO85_rs(CHpGNO83 *ch);
// Clears every code fixed at level 0.
void recove_state0_BO85(CHpGNO83 *ch);
// The two forms of the review between runs: with and without codes fixed
// at level 0 since the last one.
void base_reviewBO85_opt1(CHpGNO83 *ch);
void base_reviewBO83_opt2(CHpGNO83 *ch);

// A code is true when its input literal is false; a variable is free while
// neither of its codes is true.
inline bool is_true(const CHpGNO83 *ch, int32_t l) {
    return ch->codes.lit_ind[l] >= 0;
}
inline bool var_free(const CHpGNO83 *ch, int32_t v) {
    return ch->codes.lit_ind[2 * v] < 0 && ch->codes.lit_ind[2 * v + 1] < 0;
}
inline bool code_free(const CHpGNO83 *ch, int32_t l) {
    return var_free(ch, l >> 1);
}
// A cube whose guard has its complement true is dead; the record tells
// without reading the codes.
inline bool guard_dead(const CHpGNO83 *ch, int32_t c) {
    const CubRec &r = ch->cubes.cub_rec[c];
    return is_true(ch, r.guard0 ^ 1) || is_true(ch, r.guard1 ^ 1);
}

// ---------------------------------------------------------------- search loop
int is_sbrosO85(CHpGNO83 *ch);
int SubstitutionB3L_BO85_rs(CHpGNO83 *ch);
int SubstitutRO85_rs(CHpGNO83 *ch);
void recove_stateBO85_rs(CHpGNO83 *ch);
void resert_var_activityBO85(CHpGNO83 *ch);
void form_solutionB3_O85(CHpGNO83 *ch);

// Takes a fresh stamp for a propagation round or an analysis; when the
// stamps run out, ac is cleared and they start again at 1.
inline void new_stamp(CHpGNO83 *ch) {
    if (ch->codes.keyac == 0x7FFFFFFE)
        set_accumO83(ch);
    else
        ++ch->codes.keyac;
}

// Every unwind forgets what the choices kept between decisions: the choice
// stack is emptied and the static scan starts again from the first variable.
inline void reset_choices(CHpGNO83 *ch) {
    ch->choice.pnt_var_choi_stack = -1;
    ch->choice.pnt_ves_choi_stack = -1;
    ch->choice.stat_first_free = 0;
}

// ---------------------------------------------------------------- substitution
int subst_litBO85(int32_t x, CHpGNO83 *ch);
int subst_lit_two_firstBO85(int32_t x, CHpGNO83 *ch);

// ---------------------------------------------------------------- derivation
void find_recipe_m_BO85_rs(CHpGNO83 *ch);
int incl_lefttrBO85_rs(CHpGNO83 *ch);
void change_trO85(CHpGNO83 *ch);
void Uponeub_sh1(int32_t *a, int32_t n);

// ---------------------------------------------------------------- guard lists
int increase_guard_inO85(int32_t l, CHpGNO83 *ch);
void prepare_guard_shiftO85(CHpGNO83 *ch);

// Appends cube c to the guard list of l. A list that the append would fill
// is grown first, so every list keeps a free slot and nothing is ever
// written past its reserved room. Returns 0, with nothing appended, when
// the arena is full (no_memory is then set).
inline int append_guard(int32_t l, int32_t c, CHpGNO83 *ch) {
    GuardLists &g = ch->guards;
    if (g.guard_in_current[l] + 1 >= g.guard_in_end[l] && !increase_guard_inO85(l, ch)) return 0;
    g.guard_in_field[++g.guard_in_current[l]] = c;
    return 1;
}

// ---------------------------------------------------------------- branching
int is_branch_litO85(CHpGNO83 *ch);
int choice_stack_wide_O85(CHpGNO83 *ch);
int choice_stack_glu_O85(CHpGNO83 *ch);
int choice_statO85(CHpGNO83 *ch);
int choice_va2_opt_O85(CHpGNO83 *ch);
int choice_stack_lia_O85(CHpGNO83 *ch);
int get_lit_ves_O85(int32_t l, CHpGNO83 *ch);
int get_cub_est(int32_t c, CHpGNO83 *ch);
int is_udO85(const CHpGNO83 *ch, int32_t c);
int is_ves2_and_neudO85(const CHpGNO83 *ch, int32_t c);
int is_ves2_and_neudO85(const CHpGNO83 *ch, int32_t c, int32_t l, int32_t *o);
void Uponevoz_sh1(int32_t *a, int32_t *b, int32_t n);

// ---------------------------------------------------------------- review
void reduce_two_inO85(CHpGNO83 *ch);
