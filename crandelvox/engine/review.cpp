// Between search runs: deleting long, little-used learned cubes, compacting
// the cube store in place, rebuilding every guard list, and taking the codes
// fixed at level 0 out of the formula for good.

#include <initializer_list>

#include "review.h"

#include "guards.h"
#include "proof.h"

namespace {

// The oldest sixteenth (2^-kOldRangeShift) of the reviewable cubes is the
// old range. Its cubes longer than saved_rang_old go when used fewer times
// than kActivityFloorBase plus one per 2^kActivityFloorShift decision nodes.
constexpr int32_t kOldRangeShift = 4;
constexpr int32_t kActivityFloorBase = 60;
constexpr int32_t kActivityFloorShift = 10;
// Cubes longer than saved_rang_all go when used at most this many times.
constexpr int32_t kRarelyUsed = 6;
// saved_rang_all rises when a review removes more than this many times
// the old range's size (kRemovedManyRandom for random k-CNF).
constexpr int32_t kRemovedMany = 4;
constexpr int32_t kRemovedManyRandom = 14;

// The quantities of one review (named as the design names them).
struct Review {
    int32_t N; // nb_cub when the review started
    int32_t B; // cubes below are never deleted
    int32_t A; // activity floor of the oldest sixteenth
    int32_t q; // a sixteenth of the reviewable cubes
    int32_t removed;
    int32_t removed_input;
    bool guards_ok; // false once the arena could not grow
};

// Fills rv and counts the cubes learned since the last review into
// nb_all_cub. False, changing nothing, when nothing was learned since.
bool start_review(CHpGNO83 *ch, Review &rv) {
    rv.N = ch->nb_cub;
    if (rv.N == ch->nb_cub_reviewed) return false;
    ch->nb_all_cub += rv.N - ch->nb_cub_reviewed;
    rv.B = ch->first_review_cub;
    rv.A = static_cast<int32_t>(ch->nb_nodes >> kActivityFloorShift) + kActivityFloorBase;
    rv.q = (rv.N - rv.B) >> kOldRangeShift;
    rv.removed = 0;
    rv.removed_input = 0;
    rv.guards_ok = true;
    return true;
}

// The two deletion rules for cube i of n codes (i >= B): long and rarely
// used (never the newest cube), or long, old and little used.
bool is_deleted(int32_t i, int32_t n, const Review &rv, const CHpGNO83 *ch) {
    if (n > ch->saved_rang_all && i < rv.N - 1 && ch->cubes.cub_act[i] <= kRarelyUsed) return true;
    return i < rv.B + rv.q && n > ch->saved_rang_old && ch->cubes.cub_act[i] < rv.A;
}

// Once a list cannot grow the rest of the guards are left out, so nothing
// is written past any list's room; the store is still compacted in full so
// that the driver's rebuild finds it consistent and free of fixed codes.
void guard_kept_cube(int32_t k, Review &rv, CHpGNO83 *ch) {
    if (!rv.guards_ok) return;
    const CubeRecord &r = ch->cubes.cube_records[k];
    rv.guards_ok = append_guard(r.guard0, k, ch) && (r.len < 2 || append_guard(r.guard1, k, ch));
}

// The proof follows the rewrite of one cube: a removed cube is deleted; a
// cube that loses codes true at level 0 is added in its new form, then its
// old form is deleted. One-code cubes are never deleted: their clauses are
// units that hold for the rest of the run.
void proof_removed(ProofWriter *w, const int32_t *b, const int32_t *e) {
    if (w->on && e - b > 1) proof_write(w, true, b, e);
}

void proof_rewritten(CHpGNO83 *ch, const int32_t *b, const int32_t *e) {
    int64_t true_codes = 0;
    for (const int32_t *p = b; p < e; ++p) {
        if (is_true(ch, *p ^ 1)) {
            proof_removed(&ch->proof, b, e);
            return;
        }
        true_codes += is_true(ch, *p);
    }
    // Unchanged, or full: the empty clause that closes the proof follows.
    if (true_codes == 0 || true_codes == e - b) return;
    proof_write(&ch->proof, false, b, e, ch->codes.lit_ind);
    proof_removed(&ch->proof, b, e);
}

// Rewrites cubes `from` to N-1 in place from the first slot of cube `from`,
// keeping their order: deleted and dead cubes go, true codes are dropped,
// the kept cubes are renumbered densely and guarded anew. Each cube's
// record is read before anything is written over it, and its codes are
// never behind the write position. Returns the last index kept, or -1 when
// a cube turned out full (the tautology).
int32_t rewrite_cubes(int32_t from, Review &rv, CHpGNO83 *ch) {
    int32_t k = from - 1;
    int32_t *w = cube_begin(ch, from);
    for (int32_t i = from; i < rv.N; ++i) {
        const CubeRecord r = ch->cubes.cube_records[i];
        const int32_t *const b = ch->cubes.cub_set + r.off;
        const int32_t *const e = b + r.len;
        if (i >= rv.B && is_deleted(i, r.len, rv, ch)) {
            proof_removed(&ch->proof, b, e);
            ++rv.removed;
            continue;
        }
        if (ch->proof.on) proof_rewritten(ch, b, e);
        // A kept cube is written at or before its old place.
        assert(w <= b);
        int32_t *const start = w;
        bool dead = guard_dead(ch, i);
        for (const int32_t *p = b; p < e && !dead; ++p) {
            if (is_true(ch, *p)) continue;
            if (is_true(ch, *p ^ 1)) {
                dead = true;
                break;
            }
            *w++ = *p;
        }
        if (dead) {
            w = start;
            ++rv.removed;
            if (i < ch->border_input_cub) ++rv.removed_input;
            continue;
        }
        if (w == start) {
            // Every code true at level 0: a full cube, the tautology. The
            // store stays as it is; counting its cubes as reviewed keeps
            // them from being added twice to all_clauses.
            ch->result = RESULT_TAUTOLOGY;
            ch->nb_cub_reviewed = rv.N;
            return -1;
        }
        set_cube(ch, ++k, start, w);
        guard_kept_cube(k, rv, ch);
        ch->cubes.cub_act[k] = ch->cubes.cub_act[i];
        ch->cubes.cub_gen[k] = ch->cubes.cub_gen[i];
    }
    set_store_end(ch, k + 1, w);
    return k;
}

// Closes a review whose last kept cube is last_kept: the store's size, and
// the state the next run starts from (no request, no new cube, last_cub
// on the newest cube).
void finish_review(int32_t last_kept, CHpGNO83 *ch) {
    // Input cubes still come first, and cubes are numbered densely.
    assert(last_kept >= 0 && ch->border_input_cub <= last_kept + 1);
    ch->nb_cub = last_kept + 1;
    ch->nb_cub_reviewed = ch->nb_cub;
    ch->review_request = 0;
    ch->nb_new_cub = 0;
    ch->last_cub = ch->nb_cub - 1;
    // A review that could not grow a list leaves cubes unguarded; the driver
    // rebuilds the lists or ends the run.
    assert(ch->run.no_memory || guard_lists_consistent(ch));
}

} // namespace

void base_reviewBO85_opt1(CHpGNO83 *ch) {
    Review rv;
    if (!start_review(ch, rv)) {
        finish_review(ch->nb_cub - 1, ch);
        return;
    }
    // Codes fixed at level 0 stay true for the rest of the run and leave
    // every cube and list below, so their own guard lists need no room.
    while (ch->trail.nb_der_lit_lev_0 > 0) {
        const int32_t l = ch->trail.der_lit_lev_0[--ch->trail.nb_der_lit_lev_0];
        // The proof keeps the code as a unit clause before the cubes that
        // imply it are rewritten or removed.
        if (ch->proof.on) {
            const int32_t unit = l ^ 1;
            proof_write(&ch->proof, false, &unit, &unit + 1);
        }
        for (const int32_t code : {l, l ^ 1}) {
            ch->guards.guard_in_current[code] = ch->guards.guard_in_begin[code] - 1;
            ch->guards.guard_in_end[code] = ch->guards.guard_in_begin[code] - 1;
        }
    }
    prepare_guard_shiftO85(ch);
    reduce_two_inO85(ch);
    const int32_t last_kept = rewrite_cubes(1, rv, ch);
    if (last_kept < 0) return;
    if (rv.removed < rv.q / 2 && ch->saved_rang_old > ch->cubes.min_saved_rang) --ch->saved_rang_old;
    ch->border_input_cub -= rv.removed_input;
    finish_review(last_kept, ch);
}

void base_reviewBO83_opt2(CHpGNO83 *ch) {
    Review rv;
    if (!start_review(ch, rv)) {
        finish_review(ch->nb_cub - 1, ch);
        return;
    }
    prepare_guard_shiftO85(ch);
    // The protected cubes keep their place and their codes.
    for (int32_t i = 1; i < rv.B; ++i)
        guard_kept_cube(i, rv, ch);
    const int32_t last_kept = rewrite_cubes(rv.B, rv, ch);
    if (last_kept < 0) return;
    if (rv.removed < rv.q / 2 && ch->saved_rang_old > ch->cubes.min_saved_rang)
        --ch->saved_rang_old;
    else if (ch->saved_rang_all > kLongCubeLengthFloor && rv.removed < rv.q / 4)
        --ch->saved_rang_all;
    else if (ch->is_rand == 0 && rv.removed > kRemovedMany * rv.q)
        ++ch->saved_rang_all;
    else if (ch->is_rand == 1 && rv.removed > kRemovedManyRandom * rv.q)
        ++ch->saved_rang_all;
    finish_review(last_kept, ch);
}

void reduce_two_inO85(CHpGNO83 *ch) {
    for (int32_t l = 0; l < ch->nb_lit; ++l) {
        const int32_t b = ch->twos.two_in_begin[l];
        const int32_t e = ch->twos.two_in_begin[l + 1];
        if (b == e || ch->twos.two_in_field[b] == NONE) continue;
        if (!code_free(ch, l)) {
            ch->twos.two_in_field[b] = NONE;
            continue;
        }
        int32_t out = b;
        for (int32_t i = b; i < e && ch->twos.two_in_field[i] != NONE; ++i)
            if (code_free(ch, ch->twos.two_in_field[i])) ch->twos.two_in_field[out++] = ch->twos.two_in_field[i];
        if (out < e) ch->twos.two_in_field[out] = NONE;
    }
}
