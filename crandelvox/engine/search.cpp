// The search run: levels, the two propagation drivers, unwinding, restarts
// and review requests.

#include <cassert>
#include "search.h"

#include "branch.h"
#include "derive.h"
#include "subst.h"

namespace {

// Takes back the level-0 codes set since der_lit_lev_0 held `keep` entries.
// Used when a level-0 round ran out of memory half-way: a code left true at
// level 0 with its guard list only partly treated would later make cubes
// look full that are not, so the round is undone as a backtrack would.
void drop_level0_codes(CHpGNO83 *ch, int32_t keep) {
    while (ch->trail.nb_der_lit_lev_0 > keep)
        ch->codes.lit_ind[ch->trail.der_lit_lev_0[--ch->trail.nb_der_lit_lev_0]] = NOT_TRUE;
}

} // namespace

void TautBO85_rs(CHpGNO83 *ch) {
    // A run started with memory already exhausted could never unwind.
    if (ch->run.no_memory) return;
    reset_choices(ch);
    for (;;) {
        if (!is_sbrosO85(ch)) {
            ++ch->cur_lev;
            ch->back_lev = ch->cur_lev;
            // Level 0 has no decision: its codes stand from earlier runs.
            if (ch->cur_lev == 0) {
                ch->trail.saved_derived_lit[0] = ch->trail.index_der;
                continue;
            }
            if (ch->cur_lev > ch->max_lev) ch->max_lev = ch->cur_lev;
            ++ch->nb_nodes;
            if (is_branch_litO85(ch) && !SubstitutionB3L_BO85_rs(ch)) {
                ch->trail.saved_derived_lit[ch->cur_lev] = ch->trail.index_der;
                continue;
            }
        }
        // Unwind to back_lev; asserting the learned cube there may conflict
        // again, which sends the search lower still.
        for (;;) {
            reset_choices(ch);
            while (ch->cur_lev > ch->back_lev) {
                if (ch->cur_lev != 0) recove_stateBO85_rs(ch);
                --ch->cur_lev;
            }
            // Unwound levels leave the trail where the level below ended.
            assert(ch->trail.index_der ==
                   (ch->cur_lev < 0 ? -1 : ch->trail.saved_derived_lit[ch->cur_lev]));
            if (ch->cur_lev == -1) return;
            if (!SubstitutRO85_rs(ch)) break;
        }
        ch->trail.saved_derived_lit[ch->cur_lev] = ch->trail.index_der;
    }
}

namespace {

// A run restarts after a conflict once this many decisions are in force:
// under strategy 1 at once, otherwise when the cube count is a multiple
// of kRestartCubeStep.
constexpr int32_t kRestartDepth = 16;
constexpr int32_t kRestartCubeStep = 64;

} // namespace

int is_sbrosO85(CHpGNO83 *ch) {
    // A stop signal unwinds the run as a restart would; the driver ends it.
    if (stop_signal) {
        ch->back_lev = ch->run.min_lev;
        return 1;
    }
    if (ch->max_var_act > ch->var_act_limit) resert_var_activityBO85(ch);
    if (ch->nb_new_cub > ch->cubes.block_size_boder || ch->trail.nb_der_lit_lev_0 > ch->max_nb_der_lit_lev_0) {
        ch->first_review_cub = ch->first_learned_init < ch->nb_cub_reviewed ? ch->first_learned_init
                                                                            : ch->nb_cub_reviewed;
        ch->review_request = 1;
        ch->back_lev = ch->run.min_lev;
        reset_choices(ch);
        return 1;
    }
    if (ch->run.nb_test_conf == 0) return 0;
    if (ch->cur_lev >= kRestartDepth &&
        (ch->strategy == STRATEGY_LEVELS || (ch->nb_cub & (kRestartCubeStep - 1)) == 0)) {
        ch->back_lev = ch->run.min_lev;
        return 1;
    }
    return 0;
}

namespace {

enum RoundOutcome { ROUND_DONE, ROUND_CONFLICT, ROUND_OUT_OF_MEMORY };

// One propagation round from `first`: the queued codes are made true in
// order, the two scan orders of the substitution alternating by the parity
// of the driver's assignment counter, so a run is reproducible.
RoundOutcome propagate_round(int32_t first, int64_t &assignments, CHpGNO83 *ch) {
    ch->trail.top_queu_pnt = 0;
    ch->trail.queu[ch->trail.top_queu_pnt++] = first;
    new_stamp(ch);
    for (int32_t head = 0; head < ch->trail.top_queu_pnt; ++head) {
        // A code is queued at most once a round and never with its
        // complement, so the queue never holds more than one code a variable.
        assert(ch->trail.top_queu_pnt <= ch->nb_var);
        const int32_t x = ch->trail.queu[head];
        // Queued codes carry the round's stamp (the first one excepted) and
        // are still free when their turn comes.
        assert(head == 0 || ch->codes.ac[x] == ch->codes.keyac);
        assert(code_free(ch, x));
        ch->codes.lit_ind[x] = ch->cur_lev;
        const int64_t k = assignments++;
        if ((k & 1) ? subst_lit_two_firstBO85(x, ch) : subst_litBO85(x, ch)) return ROUND_CONFLICT;
        if (ch->run.no_memory) return ROUND_OUT_OF_MEMORY;
    }
    return ROUND_DONE;
}

} // namespace

int SubstitutionB3L_BO85_rs(CHpGNO83 *ch) {
    ++ch->nb_bcp_calls;
    ++ch->nb_assign_branch;
    switch (propagate_round(ch->trail.left_choi_lit[ch->cur_lev], ch->nb_assign_branch, ch)) {
    case ROUND_DONE:
        return 0;
    case ROUND_CONFLICT:
        ++ch->run.nb_test_conf;
        incl_lefttrBO85_rs(ch);
        return 1;
    default:
        return 1;
    }
}

int SubstitutRO85_rs(CHpGNO83 *ch) {
    ++ch->nb_backtracks;
    ++ch->nb_bcp_calls;
    ++ch->nb_assign_conf;
    const int32_t a = ch->codes.dominator ^ 1;
    ch->codes.lit_n[a] = ch->nb_cub - 1; // the cube just learned is unit on it
    const int32_t level0_before = ch->trail.nb_der_lit_lev_0;
    switch (propagate_round(a, ch->nb_assign_conf, ch)) {
    case ROUND_DONE:
        return 0;
    case ROUND_CONFLICT:
        if (ch->cur_lev == 0) {
            ch->result = RESULT_TAUTOLOGY; // a full cube at level 0: the tautology is proved
            ch->back_lev = -1;
        } else {
            incl_lefttrBO85_rs(ch);
        }
        return 1;
    default:
        if (ch->cur_lev == 0) drop_level0_codes(ch, level0_before);
        return 1;
    }
}

void recove_stateBO85_rs(CHpGNO83 *ch) {
    // Trail and levels agree: the level below starts no later than the top.
    assert(ch->cur_lev >= 1 && ch->trail.saved_derived_lit[ch->cur_lev - 1] <= ch->trail.index_der);
    const int32_t h = ch->trail.saved_derived_lit[ch->cur_lev - 1];
    while (ch->trail.index_der > h) {
        // Every code above the level below was made true at this level.
        assert(ch->codes.lit_ind[ch->trail.derived_lit[ch->trail.index_der]] == ch->cur_lev);
        ch->codes.lit_ind[ch->trail.derived_lit[ch->trail.index_der--]] = NOT_TRUE;
    }
}

void recove_state0_BO85(CHpGNO83 *ch) {
    drop_level0_codes(ch, 0);
}

void resert_var_activityBO85(CHpGNO83 *ch) {
    for (int32_t v = 0; v <= ch->nb_var; ++v)
        ch->codes.var_activity[v] >>= 2;
    ch->max_var_act /= 4;
}
