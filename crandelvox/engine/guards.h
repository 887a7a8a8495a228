// Guard lists inside their one arena: appending, growing a full list, and
// laying all lists out anew for a review.
#pragma once

#include <cassert>

#include "store.h"

// Moves the list of l behind the last reserved slot of the arena with
// room for about twice its size. Returns 0, changing nothing, when the
// arena is full (no_memory set, back_lev = min_lev).
int increase_guard_inO85(int32_t l, CHpGNO83 *ch);
// Lays every list out again from the start of the arena, empty, each with
// the room it had; lists stripped of all room take none.
void prepare_guard_shiftO85(CHpGNO83 *ch);

// Appends cube c to the guard list of l. A list that the append would fill
// is grown first, so every list keeps a free slot and nothing is ever
// written past its reserved room. Returns 0, with nothing appended, when
// the arena is full (no_memory is then set).
inline int append_guard(int32_t l, int32_t c, CHpGNO83 *ch) {
    GuardLists &g = ch->guards;
    if (g.guard_in_current[l] + 1 >= g.guard_in_end[l] && !increase_guard_inO85(l, ch)) return 0;
    assert(g.guard_in_current[l] + 1 < g.guard_in_end[l]); // the free slot
    assert(g.guard_in_end[l] <= g.pnt_guard_in_field_current);
    g.guard_in_field[++g.guard_in_current[l]] = c;
    return 1;
}
