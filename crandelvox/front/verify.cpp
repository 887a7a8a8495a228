// The model check before a satisfiable answer is printed: the assignment
// left in var_activity against every clause still in the database.
#include "verify.h"

// A clause is satisfied when one of its input literals is true, that is
// when the variable of a code takes the value the code's parity names.
int IsCorrectO85_rs(CHpGNO83 *ch) {
    const int32_t *const value = ch->codes.var_activity;
    auto satisfied = [value](int32_t L) { return value[L >> 1] == (L & 1); };
    for (int32_t i = 1; i < ch->nb_cub; ++i) {
        bool ok = false;
        for (const int32_t *p = cube_begin(ch, i); p < cube_end(ch, i) && !ok; ++p)
            ok = satisfied(*p);
        if (!ok) return 0;
    }
    for (int32_t L = 0; L < ch->nb_lit; ++L) {
        if (satisfied(L)) continue;
        for (int32_t q = ch->twos.two_in_begin[L]; q < ch->twos.two_in_begin[L + 1] && ch->twos.two_in_field[q] != NONE; ++q)
            if (!satisfied(ch->twos.two_in_field[q] ^ 1)) return 0;
    }
    return 1;
}
