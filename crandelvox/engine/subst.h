// Making one code true: the cubes it guards and its two-literal list.
#pragma once

#include "store.h"

// Makes x true (expects lit_ind[x] set by the caller): records it on the
// trail, walks its guard list (moving guards, queuing the codes unit cubes
// force) and then its two-literal list. Returns 1 on a conflict, analysed
// at once above level 0 (conf_cub, guard_0/guard_1 say where); 0 otherwise,
// also when the arena ran out (no_memory is then set).
int subst_litBO85(int32_t x, CHpGNO83 *ch);
// The same with the two-literal list walked first.
int subst_lit_two_firstBO85(int32_t x, CHpGNO83 *ch);
