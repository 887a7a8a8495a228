// Choosing the decision code of a new level, under the five strategies.
// Three of them branch on a code of the newest learned cube that is still
// of use; the fourth keeps a short stack of the most active free variables
// and picks the polarity by a bounded look-ahead; the last takes variables
// in index order. No free variable left means a model.

#include <cassert>
#include <climits>

#include "branch.h"


namespace {

// Strategy 0 weighs the newest usable learned cube and up to this many
// older ones.
constexpr int32_t kWideCubes = 50;
// The look-ahead stops counting once it passes this.
constexpr int kLookAheadCap = 100;
// Once the choice stack fills, a variable must be more active than the
// one in this entry (the ninth) to get in.
constexpr int32_t kBarEntry = 8;
// Below any weight of strategy 1 (level weight times activity).
constexpr int64_t kBelowAnyWeight = -10000;
// A cube's score: this much per unit of activity on its true codes, over
// its codes plus its open codes.
constexpr int64_t kScoreScale = 64;

// Makes code (free) the decision of cur_lev; returns 1, the choice routines'
// "decided".
inline int decide(int32_t code, const CHpGNO83 *ch) {
    assert(code >= 0 && code < ch->nb_lit && code_free(ch, code));
    ch->trail.left_choi_lit[ch->cur_lev] = code;
    return 1;
}

// No variable is free: the assignment is a model. Writes it, ends the run
// (back_lev = min_lev) and returns 0, the choice routines' "no decision".
int report_model(CHpGNO83 *ch) {
    ch->result = RESULT_MODEL;
    form_solutionB3_O85(ch);
    ch->back_lev = ch->run.min_lev;
    return 0;
}

// A code seen in many learned cubes is likely to lead to conflicts again,
// so its complement is tried first.
inline int32_t polarity_by_lit_activity(CHpGNO83 *ch, int32_t x) {
    return ch->codes.lit_activity[x] > ch->codes.lit_activity[x ^ 1] ? x ^ 1 : x;
}

// The code of cube c that is not true and has the most active variable;
// the first one in cube order on ties.
int32_t most_active_open_code(CHpGNO83 *ch, int32_t c) {
    int32_t best = NONE;
    int32_t best_act = -1;
    for (const int32_t *p = cube_begin(ch, c), *e = cube_end(ch, c); p < e; ++p) {
        if (is_true(ch, *p)) continue;
        const int32_t a = ch->codes.var_activity[*p >> 1];
        if (a > best_act) {
            best_act = a;
            best = *p;
        }
    }
    return best;
}

// Usable by strategy 1: cube c has a free code (it may be dead).
bool has_free_code(CHpGNO83 *ch, int32_t c) {
    for (const int32_t *p = cube_begin(ch, c), *e = cube_end(ch, c); p < e; ++p)
        if (code_free(ch, *p)) return true;
    return false;
}

// Usable by strategies 0 and 4: cube c is not dead.
bool is_alive(CHpGNO83 *ch, int32_t c) {
    return !is_udO85(ch, c);
}

// The newest learned cube, from last_cub down, that the strategy can use;
// cubes passed over are not looked at again until last_cub is reset.
// 0 when there is none.
int32_t newest_usable_cube(CHpGNO83 *ch, bool (*usable)(CHpGNO83 *, int32_t)) {
    if (ch->border_input_cub <= 1) return 0;
    while (ch->last_cub >= ch->border_input_cub && !usable(ch, ch->last_cub))
        --ch->last_cub;
    return ch->last_cub >= ch->border_input_cub ? ch->last_cub : 0;
}

// Refills the choice stack with the most active free variables, scanning
// from the last variable down. Once the stack has filled, only variables
// more active than its ninth entry get in, and the scan stops when that
// bar reaches the largest activity. Returns the best candidate's odd code,
// or NONE when no variable is free.
int32_t rebuild_choice_stack(CHpGNO83 *ch) {
    const int32_t keep = ch->choice.size_choi_stack / 2 + 1;
    int32_t top = -1;
    int32_t bar = -1;
    int32_t largest = -1;
    for (int32_t v = ch->nb_var - 1; v >= 0; --v) {
        const int32_t w = ch->codes.var_activity[v];
        if (w <= bar || !var_free(ch, v)) continue;
        ++top;
        ch->choice.var_choi_stack[top] = 2 * v + 1;
        ch->choice.ves_choi_stack[top] = w;
        if (w > largest) largest = w;
        if (top == ch->choice.border_var_choi_stack) {
            if (largest != 0) Uponevoz_sh1(ch->choice.ves_choi_stack, ch->choice.var_choi_stack, top + 1);
            top = keep - 1;
            bar = ch->codes.var_activity[ch->choice.var_choi_stack[kBarEntry] >> 1];
            if (bar >= ch->max_var_act) break;
        }
    }
    Uponevoz_sh1(ch->choice.ves_choi_stack, ch->choice.var_choi_stack, top + 1);
    if (top >= keep) top = keep - 1;
    ch->choice.pnt_var_choi_stack = top;
    ch->choice.pnt_ves_choi_stack = top;
    ch->choice.low_pnt_var_choi_stack = 0;
    return top < 0 ? NONE : ch->choice.var_choi_stack[0];
}

} // namespace

int is_branch_litO85(CHpGNO83 *ch) {
    switch (ch->strategy) {
    case STRATEGY_GENERAL:
        return choice_stack_wide_O85(ch);
    case STRATEGY_LEVELS:
        return choice_stack_glu_O85(ch);
    case STRATEGY_STATIC:
        return choice_statO85(ch);
    case STRATEGY_ACTIVITY:
        return choice_va2_opt_O85(ch);
    default:
        assert(ch->strategy == STRATEGY_NEWEST_CUBE);
        return choice_stack_lia_O85(ch);
    }
}

// Between unwinds variables are only ever assigned, so the scan for the
// lowest free variable resumes where the last one stopped instead of
// starting at 0 for every decision.
int choice_statO85(CHpGNO83 *ch) {
    for (int32_t v = ch->choice.static_scan_from; v < ch->nb_var; ++v) {
        if (var_free(ch, v)) {
            ch->choice.static_scan_from = v;
            return decide(2 * v, ch);
        }
    }
    return report_model(ch);
}

int choice_stack_lia_O85(CHpGNO83 *ch) {
    const int32_t c = newest_usable_cube(ch, is_alive);
    if (c == 0) return choice_va2_opt_O85(ch);
    ++ch->choice.nb_choice_st;
    return decide(polarity_by_lit_activity(ch, most_active_open_code(ch, c)), ch);
}

// Among the newest usable cube and up to kWideCubes older learned ones, branch in
// the cube whose true codes carry the most activity per open code.
int choice_stack_wide_O85(CHpGNO83 *ch) {
    const int32_t c0 = newest_usable_cube(ch, is_alive);
    if (c0 == 0) return choice_va2_opt_O85(ch);
    ch->choice.ncl_br = c0;
    int32_t best = -1;
    const int32_t lowest =
        c0 - kWideCubes > ch->border_input_cub ? c0 - kWideCubes : ch->border_input_cub;
    for (int32_t k = c0; k >= lowest; --k) {
        const int32_t score = get_cub_est(k, ch);
        if (score > best || (score == best && ch->cubes.cub_gen[k] > ch->cubes.cub_gen[ch->choice.ncl_br])) {
            best = score;
            ch->choice.ncl_br = k;
        }
    }
    ++ch->choice.nb_choice_st;
    return decide(polarity_by_lit_activity(ch, most_active_open_code(ch, ch->choice.ncl_br)), ch);
}

// Weighs each free code of the newest usable cube by its variable's level
// as well as its activity, and decides the winning code itself.
int choice_stack_glu_O85(CHpGNO83 *ch) {
    const int32_t c = newest_usable_cube(ch, has_free_code);
    if (c == 0) return choice_va2_opt_O85(ch);
    int64_t best = kBelowAnyWeight;
    int32_t x = NONE;
    for (const int32_t *p = cube_begin(ch, c), *e = cube_end(ch, c); p < e; ++p) {
        if (!code_free(ch, *p)) continue;
        const int32_t v = *p >> 1;
        const int64_t weight = int64_t{my_log_gluO85(ch, ch->codes.var_gl[v])} * ch->codes.var_activity[v];
        if (weight > best) {
            best = weight;
            x = *p;
        }
    }
    ++ch->choice.nb_choice_st;
    return decide(x, ch);
}

int choice_va2_opt_O85(CHpGNO83 *ch) {
    int32_t x = NONE;
    while (ch->choice.low_pnt_var_choi_stack <= ch->choice.pnt_var_choi_stack) {
        const int32_t code = ch->choice.var_choi_stack[ch->choice.low_pnt_var_choi_stack++];
        if (var_free(ch, code >> 1)) {
            x = code;
            break;
        }
    }
    if (x == NONE) {
        x = rebuild_choice_stack(ch);
        if (x == NONE) return report_model(ch);
    }
    ++ch->choice.nb_choice_two;
    const int p = get_lit_ves_O85(x, ch);
    const int q = get_lit_ves_O85(x - 1, ch);
    if (q > p) return decide(x - 1, ch);
    if (p > q) return decide(x, ch);
    return decide((ch->codes.keyac & 1) ? x : x - 1, ch);
}

namespace {

// How many entries ahead the look-ahead asks for the cube records it will
// test, as the guard walk of the propagation does.
constexpr int32_t kRecordsAhead = 4;

// Asks for the record of the cube kRecordsAhead entries after pos in a list
// that ends at last.
inline void prefetch_record_at(CHpGNO83 *ch, int32_t pos, int32_t last) {
    if (pos + kRecordsAhead <= last)
        __builtin_prefetch(&ch->cubes.cube_records[ch->guards.guard_in_field[pos + kRecordsAhead]]);
}

// The cubes guarded by l whose two guards are free and whose other codes
// are all true.
int nearly_binary_guarded_by(CHpGNO83 *ch, int32_t l) {
    int k = 0;
    const int32_t last = ch->guards.guard_in_current[l];
    for (int32_t pos = ch->guards.guard_in_begin[l]; pos <= last; ++pos) {
        prefetch_record_at(ch, pos, last);
        k += is_ves2_and_neudO85(ch, ch->guards.guard_in_field[pos]);
    }
    return k;
}

} // namespace

// How much setting l would force, counted up to a little over 100: the
// partners it implies with their own partners and nearly unit cubes, and the
// nearly unit cubes it guards with what their other guard would imply.
int get_lit_ves_O85(int32_t l, CHpGNO83 *ch) {
    int k = 0;
    for (int32_t i = ch->twos.two_in_begin[l]; i < ch->twos.two_in_begin[l + 1]; ++i) {
        const int32_t m = ch->twos.two_in_field[i];
        if (m == NONE) break;
        if (is_true(ch, m)) continue;
        if (++k > kLookAheadCap) return k;
        for (int32_t j = ch->twos.two_in_begin[m]; j < ch->twos.two_in_begin[m + 1]; ++j) {
            const int32_t m2 = ch->twos.two_in_field[j];
            if (m2 == NONE) break;
            if (!is_true(ch, m2) && ++k > kLookAheadCap) return k;
        }
        k += nearly_binary_guarded_by(ch, m);
    }
    const int32_t last = ch->guards.guard_in_current[l];
    for (int32_t pos = ch->guards.guard_in_begin[l]; pos <= last; ++pos) {
        prefetch_record_at(ch, pos, last);
        int32_t o;
        if (!is_ves2_and_neudO85(ch, ch->guards.guard_in_field[pos], l, &o)) continue;
        if (++k > kLookAheadCap) return k;
        k += nearly_binary_guarded_by(ch, o ^ 1);
    }
    return k;
}

// 64 times the activity on the cube's true codes, per code plus open code;
// -1 for a dead cube. Most dead cubes show it on a guard, so the record
// answers for them without the codes.
int get_cub_est(int32_t c, CHpGNO83 *ch) {
    if (guard_dead(ch, c)) return -1;
    int64_t a = 0;
    int32_t f = 0;
    const int32_t *const b = cube_begin(ch, c);
    const int32_t *const e = cube_end(ch, c);
    for (const int32_t *p = b; p < e; ++p) {
        if (is_true(ch, *p))
            a += ch->codes.var_activity[*p >> 1];
        else if (is_true(ch, *p ^ 1))
            return -1;
        else
            ++f;
    }
    const int64_t score = kScoreScale * a / ((e - b) + f);
    return score > INT_MAX ? INT_MAX : static_cast<int>(score);
}

int is_udO85(const CHpGNO83 *ch, int32_t c) {
    if (guard_dead(ch, c)) return 1;
    for (const int32_t *p = cube_begin(ch, c), *e = cube_end(ch, c); p < e; ++p)
        if (is_true(ch, *p ^ 1)) return 1;
    return 0;
}

// The record rules out most cubes: the codes are read only for a cube of
// two or more codes whose two guards are both free.
int is_ves2_and_neudO85(const CHpGNO83 *ch, int32_t c) {
    const CubeRecord &r = ch->cubes.cube_records[c];
    if (r.len < 2 || !code_free(ch, r.guard0) || !code_free(ch, r.guard1)) return 0;
    for (const int32_t *p = ch->cubes.cub_set + r.off + 2, *e = ch->cubes.cub_set + r.off + r.len; p < e; ++p)
        if (!is_true(ch, *p)) return 0;
    return 1;
}

int is_ves2_and_neudO85(const CHpGNO83 *ch, int32_t c, int32_t l, int32_t *o) {
    if (!is_ves2_and_neudO85(ch, c)) return 0;
    const CubeRecord &r = ch->cubes.cube_records[c];
    *o = r.guard1 != l ? r.guard1 : r.guard0;
    return 1;
}

void Uponevoz_sh1(int32_t *a, int32_t *b, int32_t n) {
    // Keys already in descending order would not move at any gap.
    int32_t sorted_to = 1;
    while (sorted_to < n && a[sorted_to - 1] >= a[sorted_to])
        ++sorted_to;
    if (sorted_to >= n) return;
    for (int32_t g = n / 2; g > 0; g /= 2)
        for (int32_t i = g; i < n; ++i)
            for (int32_t j = i - g; j >= 0 && a[j] < a[j + g]; j -= g) {
                int32_t t = a[j];
                a[j] = a[j + g];
                a[j + g] = t;
                t = b[j];
                b[j] = b[j + g];
                b[j + g] = t;
            }
}

void form_solutionB3_O85(CHpGNO83 *ch) {
    for (int32_t v = 0; v < ch->nb_var; ++v) {
        if (ch->codes.lit_ind[2 * v] >= 0)
            ch->codes.var_activity[v] = 1;
        else if (ch->codes.lit_ind[2 * v + 1] >= 0)
            ch->codes.var_activity[v] = 0;
        else
            ch->codes.var_activity[v] = 2;
    }
}
