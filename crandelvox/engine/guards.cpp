// Guard lists inside their one arena: growing a list that has run out of
// room, and laying all lists out anew for a review.

#include <cassert>
#include <cstring>

#include "guards.h"

namespace {

// A list that grows gains as much room as it had, at least kGrowMin and
// at most kGrowMax entries.
constexpr int32_t kGrowMin = 4;
constexpr int32_t kGrowMax = 1024;

} // namespace

// Moves the list of l behind the last reserved slot of the arena with room
// for about twice its size. The space it leaves is only reclaimed by the
// next re-layout.
int increase_guard_inO85(int32_t l, CHpGNO83 *ch) {
    const int32_t n = ch->guards.guard_in_end[l] - ch->guards.guard_in_begin[l] + 1;
    const int32_t e = n < kGrowMin ? kGrowMin : (n > kGrowMax ? kGrowMax : n);
    if (int64_t{ch->guards.pnt_guard_in_field_current} + n + e >= ch->guards.pnt_guard_in_field_end) {
        ch->run.no_memory = 1;
        ch->back_lev = ch->run.min_lev;
        return 0;
    }
    const int32_t used = ch->guards.guard_in_current[l] - ch->guards.guard_in_begin[l] + 1;
    const int32_t begin = ch->guards.pnt_guard_in_field_current + 1;
    if (used > 0)
        std::memcpy(ch->guards.guard_in_field + begin, ch->guards.guard_in_field + ch->guards.guard_in_begin[l],
                    static_cast<size_t>(used) * sizeof(int32_t));
    ch->guards.guard_in_begin[l] = begin;
    ch->guards.guard_in_current[l] = begin + used - 1;
    ch->guards.guard_in_end[l] = ch->guards.pnt_guard_in_field_current + n + e;
    ch->guards.pnt_guard_in_field_current = ch->guards.guard_in_end[l];
    assert(ch->guards.guard_in_current[l] < ch->guards.guard_in_end[l]);
    assert(ch->guards.pnt_guard_in_field_current < ch->guards.pnt_guard_in_field_end);
    return 1;
}

// Every list becomes empty and keeps its reserved size; the lists that a
// review has stripped of all room (size -1) take no space.
void prepare_guard_shiftO85(CHpGNO83 *ch) {
    int32_t pos = -1;
    for (int32_t l = 0; l < ch->nb_lit; ++l) {
        const int32_t k = ch->guards.guard_in_end[l] - ch->guards.guard_in_begin[l];
        ch->guards.guard_in_current[l] = pos;
        ch->guards.guard_in_begin[l] = pos + 1;
        ch->guards.guard_in_end[l] = pos + 1 + k;
        pos = ch->guards.guard_in_end[l];
    }
    ch->guards.pnt_guard_in_field_current = pos;
}
