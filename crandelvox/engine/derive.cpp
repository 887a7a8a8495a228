// Learning from a conflict: first-UIP derivation of the conflict cube, the
// fall-back to the cube of all decisions when the derived one is long, and
// storing the learned cube with its two guards.

#include <cassert>
#include "derive.h"

#include "guards.h"
#include "proof.h"


namespace {

// Stamp marks of one analysis: `s` for a code kept in the learned cube
// (true below the conflict level), -s for a code of the conflict level
// still to be resolved.
struct Analysis {
    int32_t s;
    int32_t level;
    int32_t inc;
    int32_t pending;
};

// What one use in an analysis adds to a variable's activity under
// strategy 1 (1 under the others).
constexpr int32_t kLevelsBump = 4;

// Raises the activity of m's variable by inc, and max_var_act with it.
inline void bump(int32_t m, int32_t inc, CHpGNO83 *ch) {
    const int32_t a = ch->codes.var_activity[m >> 1] += inc;
    if (a > ch->max_var_act) ch->max_var_act = a;
}

// Marks m, a code met in the analysis: one of the conflict level is left to
// resolve (-s, pending), one of a lower level goes into the learned cube (s).
inline void classify(CHpGNO83 *ch, int32_t m, Analysis &an) {
    // Every code met is true above level 0 and at most at the conflict level.
    assert(ch->codes.lit_ind[m] >= 1 && ch->codes.lit_ind[m] <= an.level);
    if (ch->codes.lit_ind[m] == an.level) {
        ch->codes.ac[m] = -an.s;
        ++an.pending;
    } else {
        ch->codes.ac[m] = an.s;
        assert(ch->codes.recipe_size < ch->nb_var); // one code a variable at most
        ch->codes.recipe[ch->codes.recipe_size++] = m;
    }
}

// True once m was classified in this analysis.
inline bool is_marked(CHpGNO83 *ch, int32_t m, const Analysis &an) {
    return ch->codes.ac[m] == an.s || ch->codes.ac[m] == -an.s;
}

// Codes fixed at level 0 never enter a learned cube.
void take_conflict_code(int32_t m, Analysis &an, CHpGNO83 *ch) {
    if (ch->codes.lit_ind[m] == 0) return;
    bump(m, an.inc, ch);
    classify(ch, m, an);
}

} // namespace

void find_recipe_m_BO85_rs(CHpGNO83 *ch) {
    assert(ch->cur_lev >= 1); // level-0 conflicts are proofs, not analysed
    ch->codes.recipe_size = 0;
    new_stamp(ch);
    Analysis an{ch->codes.keyac, ch->cur_lev, ch->strategy == STRATEGY_LEVELS ? kLevelsBump : 1, 0};
    int32_t depth = 0;

    if (ch->conf_cub != 0) {
        const int32_t c = ch->conf_cub;
        ++ch->cubes.cub_act[c];
        depth = ch->cubes.cub_gen[c];
        for (const int32_t *p = cube_begin(ch, c), *e = cube_end(ch, c); p < e; ++p)
            take_conflict_code(*p, an, ch);
    } else {
        // A false two-literal clause is treated as a full cube of two codes.
        take_conflict_code(ch->codes.guard_0, an, ch);
        take_conflict_code(ch->codes.guard_1, an, ch);
    }

    // Resolve the conflict-level codes in reverse trail order until one is left.
    while (an.pending > 1) {
        const int32_t y = ch->trail.derived_lit[ch->trail.index_der--];
        ch->codes.lit_ind[y] = NOT_TRUE;
        if (ch->codes.ac[y] != -an.s) continue;
        const int32_t r = ch->codes.lit_n[y];
        // A reason is a stored cube or the code of a two-literal list.
        assert(r < ch->nb_cub && -r < ch->nb_lit);
        if (r > 0) {
            if (ch->cubes.cub_gen[r] > depth) depth = ch->cubes.cub_gen[r];
            ++ch->cubes.cub_act[r];
            const int32_t forced_from = y ^ 1;
            for (const int32_t *p = cube_begin(ch, r), *e = cube_end(ch, r); p < e; ++p) {
                const int32_t m = *p;
                if (ch->codes.lit_ind[m] == 0) continue;
                bump(m, an.inc, ch);
                if (m != forced_from && !is_marked(ch, m, an)) classify(ch, m, an);
            }
        } else {
            const int32_t m = -r;
            if (ch->codes.lit_ind[m] != 0) {
                bump(m, an.inc, ch);
                if (!is_marked(ch, m, an)) classify(ch, m, an);
            }
        }
        --an.pending;
    }

    // The last conflict-level code is the UIP; it stays true on the trail.
    while (ch->codes.ac[ch->trail.derived_lit[ch->trail.index_der]] != -an.s)
        ch->codes.lit_ind[ch->trail.derived_lit[ch->trail.index_der--]] = NOT_TRUE;
    assert(ch->trail.index_der >= 0);
    assert(ch->codes.lit_ind[ch->trail.derived_lit[ch->trail.index_der]] == ch->cur_lev);
    ch->codes.dominator = ch->trail.derived_lit[ch->trail.index_der];
    ch->codes.recipe[ch->codes.recipe_size++] = ch->codes.dominator;

    ch->cubes.cub_gen[ch->nb_cub] = depth + 1;
    if (depth + 1 > ch->cubes.max_cub_gen) ch->cubes.max_cub_gen = depth + 1;
}

void change_trO85(CHpGNO83 *ch) {
    ch->codes.recipe_size = 0;
    for (int32_t k = 1; k <= ch->cur_lev; ++k)
        ch->codes.recipe[ch->codes.recipe_size++] = ch->trail.left_choi_lit[k];
    ch->codes.dominator = ch->trail.left_choi_lit[ch->cur_lev];
}

namespace {

// A derived cube much longer than the number of decisions in force is
// replaced by the cube of those decisions: at levels up to `up_to`, when
// it has more than `factor` codes per decision level (counting level 0).
// From kDecisionCubeDepth on, never.
struct DecisionCubeRow {
    int32_t up_to, factor;
};
constexpr DecisionCubeRow kDecisionCubeRows[] = {{3, 8}, {6, 16}, {9, 32}, {12, 64}, {15, 128}};
constexpr int32_t kDecisionCubeDepth = 16;

bool decision_cube_is_better(int32_t level, int32_t size) {
    if (level >= kDecisionCubeDepth) return false;
    for (const DecisionCubeRow &row : kDecisionCubeRows)
        if (level <= row.up_to) return size > row.factor * (level + 1);
    return false;
}

} // namespace

int incl_lefttrBO85_rs(CHpGNO83 *ch) {
    if (decision_cube_is_better(ch->cur_lev, ch->codes.recipe_size)) change_trO85(ch);
    const int32_t R = ch->codes.recipe_size;
    const int32_t c = ch->nb_cub;
    int32_t *const cube = cube_begin(ch, c); // the end of the store
    // The learned cube ends with its code of the conflict level.
    assert(R >= 1 && ch->codes.recipe[R - 1] == ch->codes.dominator);
    assert(ch->codes.lit_ind[ch->codes.dominator] == ch->cur_lev);

    cube[0] = ch->codes.dominator;
    ++ch->codes.lit_activity[ch->codes.dominator];
    if (!append_guard(ch->codes.dominator, c, ch)) return 0;

    if (ch->nb_cub + 1 >= ch->cubes.max_nb_cub || ch->cubes.max_cub_data_pnt - cube <= R + 1) {
        ch->run.no_memory = 1;
        ch->back_lev = ch->run.min_lev;
        --ch->guards.guard_in_current[ch->codes.dominator];
        return 0;
    }

    if (R > 2) Uponeub_sh1(ch->codes.recipe, R - 1);

    // Second guard: the code set at the highest level; walking down the
    // sorted recipe, ties go to the highest code.
    int32_t w_at = -1;
    int32_t b = 0;
    for (int32_t i = R - 2; i >= 0; --i) {
        ++ch->codes.lit_activity[ch->codes.recipe[i]];
        if (ch->codes.lit_ind[ch->codes.recipe[i]] > b) {
            b = ch->codes.lit_ind[ch->codes.recipe[i]];
            w_at = i;
        }
    }
    if (w_at >= 0) {
        cube[1] = ch->codes.recipe[w_at];
        if (!append_guard(ch->codes.recipe[w_at], c, ch)) {
            --ch->guards.guard_in_current[ch->codes.dominator];
            return 0;
        }
    }
    // The assertion level lies below the conflict level.
    assert(b < ch->cur_lev);
    ch->back_lev = b;

    ch->cubes.cub_act[c] = 0;
    int32_t *out = cube + (w_at >= 0 ? 2 : 1);
    for (int32_t i = 0; i <= R - 2; ++i)
        if (i != w_at) *out++ = ch->codes.recipe[i];

    set_cube(ch, c, cube, out);
    set_store_end(ch, c + 1, out);
    ch->last_cub = c;
    ch->nb_cub = c + 1;
    proof_add(&ch->proof, cube, out);
    ++ch->nb_new_cub;
    return 1;
}

void Uponeub_sh1(int32_t *a, int32_t n) {
    for (int32_t g = n / 2; g > 0; g /= 2)
        for (int32_t i = g; i < n; ++i)
            for (int32_t j = i - g; j >= 0 && a[j] > a[j + g]; j -= g) {
                const int32_t t = a[j];
                a[j] = a[j + g];
                a[j + g] = t;
            }
}
