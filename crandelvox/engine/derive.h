// Learning from a conflict: first-UIP derivation, the fall-back to the
// cube of all decisions, and storing the learned cube with its two guards.
#pragma once

#include "store.h"

// First-UIP analysis of the conflict in conf_cub (or guard_0/guard_1 for a
// two-literal clause) at cur_lev >= 1: fills recipe with the learned cube,
// its last code the UIP in dominator, bumps activities and takes the
// conflict level's trail back down to the UIP.
void find_recipe_m_BO85_rs(CHpGNO83 *ch);
// Stores the cube in recipe (replaced by the decisions when it is much
// longer) as cube nb_cub, guarded by dominator and its highest-level code;
// sets back_lev to that level. Returns 0, storing nothing, when the store
// or the arena is full (no_memory set, back_lev = min_lev).
int incl_lefttrBO85_rs(CHpGNO83 *ch);
// Makes recipe the decision codes of levels 1 .. cur_lev, the last of
// them the dominator.
void change_trO85(CHpGNO83 *ch);
// Sorts a[0 .. n) ascending (shell sort).
void Uponeub_sh1(int32_t *a, int32_t n);
