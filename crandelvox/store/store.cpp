// The stop flag and the routines on the search context that the front end
// and the engine both use.
#include "store.h"

#include <algorithm>
#include <vector>

volatile std::sig_atomic_t stop_signal;

void set_accumO83(CHpGNO83 *ch) {
    ch->codes.keyac = 1;
    std::fill(ch->codes.ac, ch->codes.ac + ch->nb_lit, 0);
}

int my_log_gluO85(const CHpGNO83 *ch, int level) {
    return level < kLevelTableLast ? ch->choice.my_log_glu[level] : kLevelTableLast;
}

#ifndef NDEBUG
bool guard_lists_consistent(const CHpGNO83 *ch) {
    const GuardLists &g = ch->guards;
    std::vector<int32_t> listed(static_cast<size_t>(ch->nb_cub), 0);
    for (int32_t L = 0; L < ch->nb_lit; ++L) {
        // A list stripped of all room (a code fixed for good) is empty.
        if (g.guard_in_begin[L] < 0 || g.guard_in_current[L] < g.guard_in_begin[L] - 1 ||
            g.guard_in_current[L] > g.guard_in_end[L] ||
            g.guard_in_end[L] > g.pnt_guard_in_field_current)
            return false;
        for (int32_t pos = g.guard_in_begin[L]; pos <= g.guard_in_current[L]; ++pos) {
            const int32_t c = g.guard_in_field[pos];
            if (c < 1 || c >= ch->nb_cub) return false;
            const CubeRecord &r = ch->cubes.cube_records[c];
            if (r.guard0 != L && r.guard1 != L) return false;
            ++listed[static_cast<size_t>(c)];
        }
    }
    for (int32_t c = 1; c < ch->nb_cub; ++c) {
        const CubeRecord &r = ch->cubes.cube_records[c];
        if (r.len >= 1 && cube_begin(ch, c)[0] != r.guard0) return false;
        if (r.len >= 2 && cube_begin(ch, c)[1] != r.guard1) return false;
        if (listed[static_cast<size_t>(c)] != (r.len >= 2 ? 2 : r.len)) return false;
    }
    return true;
}
#endif
