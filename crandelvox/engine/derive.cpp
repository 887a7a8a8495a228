// Learning from a conflict: first-UIP derivation of the conflict cube, the
// fall-back to the cube of all decisions when the derived one is long, and
// storing the learned cube with its two guards.

#include "engine.h"
#include "proof.h"

int32_t dominator;
int32_t guard_0;
int32_t guard_1;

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

inline void bump(int32_t m, int32_t inc, CHpGNO83 *ch) {
    const int32_t a = var_activity[m >> 1] += inc;
    if (a > ch->max_var_act) ch->max_var_act = a;
}

inline void classify(int32_t m, Analysis &an) {
    if (lit_ind[m] == an.level) {
        ac[m] = -an.s;
        ++an.pending;
    } else {
        ac[m] = an.s;
        recipe[recipe_size++] = m;
    }
}

inline bool is_marked(int32_t m, const Analysis &an) {
    return ac[m] == an.s || ac[m] == -an.s;
}

// Codes fixed at level 0 never enter a learned cube.
void take_conflict_code(int32_t m, Analysis &an, CHpGNO83 *ch) {
    if (lit_ind[m] == 0) return;
    bump(m, an.inc, ch);
    classify(m, an);
}

} // namespace

void find_recipe_m_BO85_rs(CHpGNO83 *ch) {
    recipe_size = 0;
    new_stamp(ch);
    Analysis an{keyac, ch->cur_lev, ch->strategy == 1 ? 4 : 1, 0};
    int32_t depth = 0;

    if (ch->conf_cub != 0) {
        const int32_t c = ch->conf_cub;
        ++cub_act[c];
        depth = cub_gen[c];
        for (const int32_t *p = cub_data_pnt[c]; p < cub_data_pnt[c + 1]; ++p)
            take_conflict_code(*p, an, ch);
    } else {
        // A false two-literal clause is treated as a full cube of two codes.
        take_conflict_code(guard_0, an, ch);
        take_conflict_code(guard_1, an, ch);
    }

    // Resolve the conflict-level codes in reverse trail order until one is left.
    while (an.pending > 1) {
        const int32_t y = derived_lit[index_der--];
        lit_ind[y] = -2;
        if (ac[y] != -an.s) continue;
        const int32_t r = lit_n[y];
        if (r > 0) {
            if (cub_gen[r] > depth) depth = cub_gen[r];
            ++cub_act[r];
            const int32_t forced_from = y ^ 1;
            for (const int32_t *p = cub_data_pnt[r]; p < cub_data_pnt[r + 1]; ++p) {
                const int32_t m = *p;
                if (lit_ind[m] == 0) continue;
                bump(m, an.inc, ch);
                if (m != forced_from && !is_marked(m, an)) classify(m, an);
            }
        } else {
            const int32_t m = -r;
            if (lit_ind[m] != 0) {
                bump(m, an.inc, ch);
                if (!is_marked(m, an)) classify(m, an);
            }
        }
        --an.pending;
    }

    // The last conflict-level code is the UIP; it stays true on the trail.
    while (ac[derived_lit[index_der]] != -an.s)
        lit_ind[derived_lit[index_der--]] = -2;
    dominator = derived_lit[index_der];
    recipe[recipe_size++] = dominator;

    cub_gen[ch->nb_cub] = depth + 1;
    if (depth + 1 > max_cub_gen) max_cub_gen = depth + 1;
}

void change_trO85(CHpGNO83 *ch) {
    recipe_size = 0;
    for (int32_t k = 1; k <= ch->cur_lev; ++k)
        recipe[recipe_size++] = left_choi_lit[k];
    dominator = left_choi_lit[ch->cur_lev];
}

namespace {

// A derived cube much longer than the number of decisions in force is
// replaced by the cube of those decisions; deep in the tree never.
bool decision_cube_is_better(int32_t level, int32_t size) {
    if (level >= 16) return false;
    const int32_t factor = level <= 3    ? 8
                           : level <= 6  ? 16
                           : level <= 9  ? 32
                           : level <= 12 ? 64
                                         : 128;
    return size > factor * (level + 1);
}

} // namespace

int incl_lefttrBO85_rs(CHpGNO83 *ch) {
    if (decision_cube_is_better(ch->cur_lev, recipe_size)) change_trO85(ch);
    const int32_t R = recipe_size;
    const int32_t c = ch->nb_cub;
    int32_t *const cube = cub_data_pnt[c];

    cube[0] = dominator;
    ++lit_activity[dominator];
    if (!append_guard(dominator, c, ch)) return 0;

    if (ch->nb_cub + 1 >= max_nb_cub || max_cub_data_pnt - cube <= R + 1) {
        no_memory = 1;
        ch->back_lev = min_lev;
        --guard_in_current[dominator];
        return 0;
    }

    if (R > 2) Uponeub_sh1(recipe, R - 1);

    // Second guard: the code set at the highest level; walking down the
    // sorted recipe, ties go to the highest code.
    int32_t w_at = -1;
    int32_t b = 0;
    for (int32_t i = R - 2; i >= 0; --i) {
        ++lit_activity[recipe[i]];
        if (lit_ind[recipe[i]] > b) {
            b = lit_ind[recipe[i]];
            w_at = i;
        }
    }
    if (w_at >= 0) {
        cube[1] = recipe[w_at];
        if (!append_guard(recipe[w_at], c, ch)) {
            --guard_in_current[dominator];
            return 0;
        }
    }
    ch->back_lev = b;

    cub_act[c] = 0;
    int32_t *out = cube + (w_at >= 0 ? 2 : 1);
    for (int32_t i = 0; i <= R - 2; ++i)
        if (i != w_at) *out++ = recipe[i];

    ch->last_cub = c;
    ch->nb_cub = c + 1;
    cub_data_pnt[c + 1] = out;
    proof_add(cube, out);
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
