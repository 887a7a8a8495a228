// Making one code true: the cubes it guards and its two-literal list. Codes
// forced by unit cubes and two-literal clauses are queued for the round;
// a full cube or a false two-literal clause is a conflict, analysed at once
// unless it happened at level 0, where it proves the tautology.

#include <cassert>
#include "subst.h"

#include "derive.h"
#include "guards.h"

namespace {

enum ListOutcome { GO_ON = 0, CONFLICT = 1, OUT_OF_MEMORY = 2 };

// The caller has already set lit_ind[x]; level-0 codes are kept apart so
// that unwinding never touches them.
inline void record(CHpGNO83 *ch, int32_t x) {
    assert(ch->codes.lit_ind[x] == ch->cur_lev && ch->codes.lit_ind[x ^ 1] < 0);
    if (ch->codes.lit_ind[x] == 0) {
        assert(ch->trail.nb_der_lit_lev_0 < ch->nb_var + kLevel0Spare);
        ch->trail.der_lit_lev_0[ch->trail.nb_der_lit_lev_0++] = x;
    } else {
        assert(ch->trail.index_der + 1 < 2 * (ch->nb_var + 1));
        ch->trail.derived_lit[++ch->trail.index_der] = x;
    }
}

// A queued code whose complement is about to be queued: it is made true
// now so that the analysis finds both sides of the clash on the trail.
inline void set_on_trail(int32_t code, CHpGNO83 *ch) {
    assert(ch->cur_lev >= 1 && ch->trail.index_der + 1 < 2 * (ch->nb_var + 1));
    ch->codes.lit_ind[code] = ch->cur_lev;
    ch->trail.derived_lit[++ch->trail.index_der] = code;
}

// At level 0 a conflict proves the tautology and is not analysed.
inline ListOutcome conflict(CHpGNO83 *ch) {
    if (ch->cur_lev != 0) find_recipe_m_BO85_rs(ch);
    return CONFLICT;
}

// How many entries ahead of the one being treated the guard walk asks for
// the cube records: far enough to hide a miss, near enough that the entry
// is seldom replaced before it is reached.
constexpr int32_t kPrefetchAhead = 4;

// The first code from b on that is not true, or e. Four codes are tested
// at a time without a branch per code; lanes past e repeat the first code,
// so they never come before it.
inline int32_t *first_open(int32_t *b, int32_t *const e, const int32_t *li) {
    for (; b < e; b += 4) {
        const ptrdiff_t n = e - b;
        const uint32_t m = static_cast<uint32_t>(li[b[0]]) >> 31 |
                           (static_cast<uint32_t>(li[b[n > 1 ? 1 : 0]]) >> 31) << 1 |
                           (static_cast<uint32_t>(li[b[n > 2 ? 2 : 0]]) >> 31) << 2 |
                           (static_cast<uint32_t>(li[b[n > 3 ? 3 : 0]]) >> 31) << 3;
        if (m != 0) return b + __builtin_ctz(m);
    }
    return e;
}

// Walks the guard list of x (just made true): moves each cube's guard off x
// to a code that is not true, queues the code a unit cube forces (with the
// cube as its reason), and stops at a full cube (conf_cub) or a clash.
// The cube's record answers the full and dead tests; its codes are read
// only when the guard on x has to move. The walk avoids branches that
// depend on which guard x is: they mispredict about half the time.
ListOutcome treat_guards(int32_t x, CHpGNO83 *ch) {
    // Growing another list never moves the arena or x's list (x is true,
    // a new guard never is), so the walk keeps these in registers.
    const int32_t *const li = ch->codes.lit_ind;
    int32_t *const field = ch->guards.guard_in_field;
    CubeRecord *const records = ch->cubes.cube_records;
    int32_t *const store = ch->cubes.cub_set;
    int32_t pos = ch->guards.guard_in_begin[x];
    int32_t last = ch->guards.guard_in_current[x];
    assert(last <= ch->guards.guard_in_end[x]);
    while (pos <= last) {
        const int32_t ahead = pos + kPrefetchAhead <= last ? pos + kPrefetchAhead : last;
        __builtin_prefetch(&records[field[ahead]]);
        const int32_t c = field[pos];
        CubeRecord &rec = records[c];
        // Guard membership: a cube is listed only under its two guards.
        assert(rec.guard0 == x || rec.guard1 == x);
        assert(rec.len >= 1 && store[rec.off] == rec.guard0);
        // x is one of the two guards, so this is the other one (x itself
        // for a one-code cube, whose guards are equal).
        const int32_t g = rec.guard0 ^ rec.guard1 ^ x;
        if (li[g] >= 0) { // full: x was its only code, or both guards are true
            ch->conf_cub = c;
            return conflict(ch);
        }
        if (li[g ^ 1] >= 0) { // dead
            ++pos;
            continue;
        }
        int32_t *const cube = store + rec.off;
        int32_t *const end = cube + rec.len;
        int32_t *const r = first_open(cube + 2, end, li);
        if (r < end) {
            // Move the guard from x to *r. The new list is grown before
            // anything moves, so a full arena leaves the cube as it was.
            const int32_t n = *r;
            if (!append_guard(n, c, ch)) return OUT_OF_MEMORY;
            field[pos] = field[last];
            ch->guards.guard_in_current[x] = --last;
            *r = x;
            cube[rec.guard0 == x ? 0 : 1] = n;
            rec.guard0 = cube[0];
            rec.guard1 = cube[1];
            continue; // pos now holds another cube
        }
        // Unit: every code but g is true, so g's complement must become true.
        const int32_t n = g ^ 1;
        if (ch->codes.ac[n] != ch->codes.keyac) {
            if (ch->codes.ac[g] == ch->codes.keyac) { // g was queued by another cube: clash
                if (ch->cur_lev != 0) set_on_trail(g, ch);
                ch->conf_cub = c;
                return conflict(ch);
            }
            ch->codes.ac[n] = ch->codes.keyac;
            ch->codes.lit_n[n] = c;
            ch->trail.queu[ch->trail.top_queu_pnt++] = n;
        }
        ++pos;
    }
    return GO_ON;
}

// Walks the two-literal list of x (just made true): queues each partner
// that x forces, with -x as its reason. A false two-literal clause, or a
// partner whose complement is already queued, is a conflict (guard_0 and
// guard_1 name its two codes, conf_cub = 0).
ListOutcome treat_twos(int32_t x, CHpGNO83 *ch) {
    const int32_t end = ch->twos.two_in_begin[x + 1];
    for (int32_t i = ch->twos.two_in_begin[x]; i < end; ++i) {
        const int32_t m = ch->twos.two_in_field[i];
        if (m == NONE) break;
        if (ch->codes.lit_ind[m ^ 1] >= 0) { // the clause of x and m^1 is false
            ch->conf_cub = 0;
            ch->codes.guard_0 = x;
            ch->codes.guard_1 = m ^ 1;
            return conflict(ch);
        }
        if (ch->codes.lit_ind[m] >= 0 || ch->codes.ac[m] == ch->codes.keyac) continue;
        ch->codes.ac[m] = ch->codes.keyac;
        ch->codes.lit_n[m] = -x;
        if (ch->codes.ac[m ^ 1] == ch->codes.keyac) { // m^1 was queued by another reason: clash
            ch->conf_cub = 0;
            ch->codes.guard_1 = x;
            ch->codes.guard_0 = m ^ 1;
            if (ch->cur_lev != 0) set_on_trail(m ^ 1, ch);
            return conflict(ch);
        }
        ch->trail.queu[ch->trail.top_queu_pnt++] = m;
    }
    return GO_ON;
}

} // namespace

int subst_litBO85(int32_t x, CHpGNO83 *ch) {
    record(ch, x);
    const ListOutcome g = treat_guards(x, ch);
    if (g != GO_ON) return g == CONFLICT;
    return treat_twos(x, ch) == CONFLICT;
}

int subst_lit_two_firstBO85(int32_t x, CHpGNO83 *ch) {
    record(ch, x);
    if (treat_twos(x, ch) == CONFLICT) return 1;
    return treat_guards(x, ch) == CONFLICT;
}
