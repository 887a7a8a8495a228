// Database set-up: turns the clauses held by St_dnf into the cube store, the
// guard lists and the two-literal lists, and sizes every search array once,
// so that the search itself never allocates. Also the one-time rebuild with
// more room, the level table and the final release.
#include "setup.h"

#include "report.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// ---------------------------------------------------------------- the sizing constants
// Backtracks between two readings of the processor clock: fewer on larger
// formulas, whose backtracks take longer. The first row whose variable or
// clause count is exceeded gives the interval; smaller formulas get
// kClockIntervalSmall.
struct ClockRow {
    int32_t vars, clauses, interval;
};
constexpr ClockRow kClockRows[] = {{10000, 40000, 63}, {5000, 20000, 127}, {2000, 8000, 255}};
constexpr int32_t kClockIntervalSmall = 511;

// The choice stacks use 32 entries up to kChoiceVars32 variables, 48 up to
// kChoiceVars48, and all kChoiceStackRoom beyond.
constexpr int32_t kChoiceVars32 = 1499999;
constexpr int32_t kChoiceVars48 = 4999999;

// Activity past which every variable activity is divided by 4.
constexpr int32_t kVarActLimit = 280;
// A review is forced once more than nb_var >> kLevel0ReviewShift codes (at
// least kLevel0ReviewMin) are fixed at level 0.
constexpr int32_t kLevel0ReviewShift = 8;
constexpr int32_t kLevel0ReviewMin = 2;
// Learned cubes of more codes than saved_rang_old, old and little used, are
// deleted by a review; the threshold starts here.
constexpr int32_t kOldCubeLengthStart = 8;
// Smallest saved_rang_old: one more than the shortest clause, at least this.
constexpr int32_t kOldCubeLengthFloor = 4;

// Learned cubes between reviews (block_size_boder): kBlockSmall up to
// kBlockSmallCubes cubes in the input, else one per 2^kBlockShift cubes,
// at most kBlockMax; kBlockRandom for random k-CNF.
constexpr int32_t kBlockSmallCubes = 34999;
constexpr int32_t kBlockSmall = 550;
constexpr int32_t kBlockShift = 6;
constexpr int32_t kBlockMax = 50000;
constexpr int32_t kBlockRandom = 1000;

// Room for learned cubes beyond the input (max_base_inc), from the
// backtrack limit in force: one cube per backtrack up to
// kGrowthPerBacktrackUpTo, an eighth of them (kGrowthEighth) plus
// kGrowthBase up to kGrowthEighthUpTo, kGrowthRoomCap beyond. The build adds
// kBuildSlack cubes in the first band, the rebuild kRebuildSlack.
constexpr int64_t kGrowthPerBacktrackUpTo = 69999;
constexpr int64_t kGrowthEighthUpTo = 19999999;
constexpr int32_t kGrowthEighth = 8;
constexpr int32_t kGrowthBase = 70000;
constexpr int32_t kBuildSlack = 20;
constexpr int32_t kRebuildSlack = 50;

// Guard arena: kArenaPerCode entries per code, one per long-clause
// occurrence, and (strategy + kArenaPerGrowth) per cube of growth room.
constexpr int32_t kArenaPerCode = 8;
constexpr int32_t kArenaPerGrowth = 11;

// Cube store: for each learned-cube block, (kStorePerStrategy * strategy +
// (block >> kStoreBlockShift)) * kStoreBlockStep + kStorePerBlockBuild
// entries (kStorePerBlockRebuild in the rebuild, which adds the codes in
// use), kStorePerGrowth per cube of growth room, and the input's codes.
constexpr int32_t kStorePerStrategy = 2;
constexpr int32_t kStoreBlockShift = 14;
constexpr int32_t kStoreBlockStep = 100;
constexpr int32_t kStorePerBlockBuild = 900;
constexpr int32_t kStorePerBlockRebuild = 300;
constexpr int32_t kStorePerGrowth = 23;

// Above any clause length: where the search for the shortest one starts.
constexpr int32_t kLongerThanAnyClause = 100000;

// Formulas of one shape run the static strategy whatever was asked: k(k+1)
// variables with a last clause of k > kStaticMinLastLen codes, fewer than
// kStaticClausesPerVar clauses per variable and at most kStaticMaxClauses
// clauses.
constexpr int32_t kStaticMinLastLen = 5;
constexpr int32_t kStaticClausesPerVar = 6;
constexpr int32_t kStaticMaxClauses = 799;

// Random k-CNF near its threshold, recognised on at most kRandomMaxVars
// variables by the shortest clause length k and the clause/variable ratio
// q (integer division), which runs the random-formula settings.
constexpr int32_t kRandomMaxVars = 350;
struct RandomShape {
    int32_t k, q_low, q_high;
};
constexpr RandomShape kRandomShapes[] = {{3, 4, 4},   {4, 9, 11},  {5, 20, 23},
                                         {6, 43, 47}, {7, 86, 91}, {8, 176, 183}};

// The level table: up to kBandedLevelsUpTo levels are grouped in bands
// (at most kBandedLevelCap entries written); up to kDoubledLevelsUpTo each
// level weighs 2i+1 (i+1 with more than kManyZeroLevels zero levels); up to
// kHalfStepLevelsUpTo 3i/2+1; beyond, i+1 to the end of the table.
constexpr int32_t kBandedLevelsUpTo = 50;
constexpr int32_t kBandedLevelCap = 256;
constexpr int32_t kDoubledLevelsUpTo = 139;
constexpr int32_t kManyZeroLevels = 99;
constexpr int32_t kHalfStepLevelsUpTo = 539;
// With no more levels than bands, the first band weighs half the largest
// level up to this level, 1 above it.
constexpr int32_t kHalfStartUpTo = 17;

// ---------------------------------------------------------------- helpers

// Guard positions are 32-bit indices, so the arena must stay below 2^31 entries.
int32_t arena_size(int64_t entries) {
    if (entries > INT32_MAX) no_memory_exit();
    return static_cast<int32_t>(entries);
}

// The backtrack limit in force: the next multiple of the block above limit
// (an exact multiple still gains one block).
int64_t rounded_backtrack_limit(CHpGNO83 *ch, int64_t limit) {
    return (limit / ch->cubes.block_size_boder + 1) * ch->cubes.block_size_boder;
}

// Room for learned cubes beyond the input, from the backtrack limit in
// force; the build counts the block in the middle band, the rebuild not.
int32_t growth_room(const CHpGNO83 *ch, int64_t bk_limit, int32_t slack, bool block_in_middle) {
    const int64_t block = ch->cubes.block_size_boder;
    if (bk_limit <= kGrowthPerBacktrackUpTo) return static_cast<int32_t>(block + bk_limit + slack);
    if (bk_limit <= kGrowthEighthUpTo)
        return static_cast<int32_t>((block_in_middle ? block : 0) + bk_limit / kGrowthEighth +
                                    kGrowthBase);
    return kGrowthRoomCap;
}

// Entries of the guard arena for this many codes in long clauses (or in use).
int64_t guard_arena_entries(const CHpGNO83 *ch, int64_t codes) {
    return kArenaPerCode * int64_t{ch->nb_lit} + codes +
           (ch->strategy + kArenaPerGrowth) * int64_t{ch->cubes.max_base_inc};
}

// Cube records hold 32-bit offsets into the store, so it too stays below 2^31 entries.
int64_t cube_store_size(CHpGNO83 *ch, int32_t strategy, int32_t per_block, int64_t codes_in_use) {
    int64_t block = ch->cubes.block_size_boder;
    return arena_size(
        block * ((kStorePerStrategy * strategy + (block >> kStoreBlockShift)) * kStoreBlockStep +
                 per_block) +
        kStorePerGrowth * int64_t{ch->cubes.max_base_inc} + codes_in_use);
}

// Appends cube c to the guard list of code L; set-up sizes every list so it fits.
void add_guard(CHpGNO83 *ch, int32_t L, int32_t c) {
    assert(ch->guards.guard_in_current[L] < ch->guards.guard_in_end[L]);
    ch->guards.guard_in_field[++ch->guards.guard_in_current[L]] = c;
}

// How far ahead set-up asks for the random accesses of its count and fill loops.
constexpr int32_t kAhead = 32;
constexpr int32_t kAheadCubes = 8;

// The guard entries the clause starting at clause[0] will touch when set-up
// files it as a cube (clause[1] is where it ends).
void prefetch_guard_cursors(CHpGNO83 *ch, int32_t* const* clause) {
    int64_t len = clause[1] - clause[0];
    if (len >= 1) __builtin_prefetch(&ch->guards.guard_in_current[clause[0][0]], 1);
    if (len >= 2) __builtin_prefetch(&ch->guards.guard_in_current[clause[0][1]], 1);
}
void prefetch_guard_tails(CHpGNO83 *ch, int32_t* const* clause) {
    int64_t len = clause[1] - clause[0];
    if (len >= 1) __builtin_prefetch(&ch->guards.guard_in_field[ch->guards.guard_in_current[clause[0][0]] + 1], 1);
    if (len >= 2) __builtin_prefetch(&ch->guards.guard_in_field[ch->guards.guard_in_current[clause[0][1]] + 1], 1);
}

// True when (k, q) is the clause length and clause/variable ratio of a
// random k-CNF near its threshold.
bool is_random_shape(int32_t k, int32_t q) {
    for (const RandomShape &r : kRandomShapes)
        if (r.k == k) return q >= r.q_low && q <= r.q_high;
    return false;
}

} // namespace

void init_CHpO83(int32_t n, int32_t m, CHpGNO83* ch) {
    *ch = CHpGNO83{};
    ch->run.no_memory = 0;
    ch->run.is_time_limit = 0;
    int32_t interval = kClockIntervalSmall;
    for (const ClockRow &row : kClockRows) {
        if (n > row.vars || m > row.clauses) {
            interval = row.interval;
            break;
        }
    }
    ch->run.delta_bk_for_clock_reset = interval;
    ch->run.border_bk_for_clock_reset = interval;

    ch->choice.size_choi_stack = n <= kChoiceVars32   ? 32
                                 : n <= kChoiceVars48 ? 48
                                                      : kChoiceStackRoom;
    ch->choice.pnt_var_choi_stack = -1;
    ch->choice.low_pnt_var_choi_stack = 0;
    ch->choice.border_var_choi_stack = ch->choice.size_choi_stack - 1;
    ch->choice.pnt_ves_choi_stack = -1;
    ch->codes.keyac = 1;

    ch->nb_var = n;
    ch->nb_lit = 2 * n;
    ch->nb_cub = m + 1;
    report_start(ch, n, m);

    ch->cur_lev = 0;
    ch->result = RESULT_UNDECIDED;
    ch->var_act_limit = kVarActLimit;
    ch->max_nb_der_lit_lev_0 = std::max(n >> kLevel0ReviewShift, kLevel0ReviewMin);
    ch->saved_rang_all = kLongCubeLengthFloor;
    ch->saved_rang_old = kOldCubeLengthStart;
    ch->cubes.block_size_boder =
        m + 1 <= kBlockSmallCubes ? kBlockSmall : std::min((m + 1) >> kBlockShift, kBlockMax);
}

void set_randO83(CHpGNO83* ch) {
    ch->saved_rang_old = ch->cubes.min_saved_rang;
    ch->saved_rang_all = ch->cubes.min_saved_rang + 3;
    ch->is_rand = 1;
    ch->strategy = STRATEGY_ACTIVITY;
    ch->cubes.block_size_boder = kBlockRandom;
}

void init_BO83(St_dnf* dnf, CHpGNO83* ch) {
    const int32_t nb_var = ch->nb_var;
    const int32_t nb_lit = ch->nb_lit;
    const int32_t nb_cl = dnf->nb_cl;
    ch->run.time_limit = dnf->run_time_limit;
    // The counts go straight into the arrays whose layout they give:
    // guard_in_end[L] counts code L in clauses that are not two-literal
    // clauses, two_in_begin[L] in two-literal clauses.
    ch->guards.guard_in_end = alloc_zeroed<int32_t>(nb_lit);
    ch->twos.two_in_begin = alloc_zeroed<int32_t>(static_cast<size_t>(nb_lit) + 1);
    int32_t* const occ = ch->guards.guard_in_end;
    int32_t* const twos = ch->twos.two_in_begin;
    ch->trail.index_der = -1;
    ch->trail.derived_lit = alloc_array<int32_t>(2 * (static_cast<size_t>(nb_var) + 1));

    int64_t n_long = 0;
    int32_t min_len = kLongerThanAnyClause;
    int32_t last_len = 0;
    const int32_t* const codes_end = dnf->cl_begin[nb_cl];
    for (int32_t i = 0; i < nb_cl; ++i) {
        const int32_t* b = dnf->cl_begin[i];
        const int32_t* e = dnf->cl_begin[i + 1];
        int32_t len = static_cast<int32_t>(e - b);
        last_len = len;
        // An empty clause is an empty cube, true under every assignment: the
        // formula is decided here and the cube never enters the store.
        if (len == 0) {
            ch->result = RESULT_TAUTOLOGY;
            continue;
        }
        min_len = std::min(min_len, len);
        for (const int32_t* p = b; p < e; ++p) {
            // The counts are random accesses: ask for them well ahead.
            if (p + kAhead < codes_end) __builtin_prefetch(&occ[p[kAhead]], 1);
            if (len != 2) {
                ++occ[*p];
                ++n_long;
            } else {
                ++twos[*p];
                ++ch->nb_two;
            }
        }
    }
    ch->cubes.min_saved_rang = std::max(min_len + 1, kOldCubeLengthFloor);

    if (nb_cl >= 1 && last_len > kStaticMinLastLen &&
        int64_t{nb_var} == int64_t{last_len} * (last_len + 1) &&
        nb_cl < kStaticClausesPerVar * int64_t{nb_var} && nb_cl <= kStaticMaxClauses)
        ch->strategy = STRATEGY_STATIC;
    if (nb_var >= 1 && nb_var <= kRandomMaxVars && is_random_shape(min_len, nb_cl / nb_var))
        set_randO83(ch);

    ch->run.bk_limit =
        rounded_backtrack_limit(ch, ch->run.try_if_easy ? kEasyBacktracks : dnf->backtrack_limit);
    ch->cubes.max_base_inc = growth_room(ch, ch->run.bk_limit, kBuildSlack, true);

    ch->nb_two /= 2;
    ch->cubes.max_nb_cub = ch->cubes.max_base_inc + nb_cl - ch->nb_two;

    int32_t arena = arena_size(guard_arena_entries(ch, n_long));
    ch->guards.guard_in_field = alloc_array<int32_t>(arena);
    ch->guards.pnt_guard_in_field_current = -1;
    ch->guards.pnt_guard_in_field_end = arena - 1;
    ch->guards.guard_in_begin = alloc_array<int32_t>(nb_lit);
    ch->guards.guard_in_current = alloc_array<int32_t>(nb_lit);

    // The cubes are the stored clauses less the two-literal ones, in order,
    // so the literal store becomes the cube store and the fill below moves
    // each cube down in place. A large block grows without being copied.
    int64_t store = cube_store_size(ch, ch->strategy, kStorePerBlockBuild, n_long);
    int64_t codes_in_use = codes_end - dnf->lits;
    auto old_lits = reinterpret_cast<uintptr_t>(dnf->lits);
    ch->cubes.cub_set = static_cast<int32_t*>(
        std::realloc(dnf->lits, static_cast<size_t>(std::max(store, codes_in_use) + 1) * sizeof(int32_t)));
    if (!ch->cubes.cub_set) no_memory_exit();
    dnf->lits = nullptr;
    for (int32_t i = 0; i <= nb_cl; ++i)
        dnf->cl_begin[i] =
            ch->cubes.cub_set + (reinterpret_cast<uintptr_t>(dnf->cl_begin[i]) - old_lits) / sizeof(int32_t);
    ch->cubes.cube_records = alloc_array<CubeRecord>(static_cast<size_t>(ch->cubes.max_nb_cub) + 1);
    ch->cubes.max_cub_data_pnt = ch->cubes.cub_set + store - 1;
    set_store_end(ch, 0, ch->cubes.cub_set);

    ch->twos.two_in_field = alloc_array<int32_t>(2 * static_cast<size_t>(ch->nb_two) + 1);
    auto* two_in_current = alloc_array<int32_t>(nb_lit);
    int32_t p = -1;
    for (int32_t L = 0; L < nb_lit; ++L) {
        int32_t count = twos[L];
        two_in_current[L] = p;
        ch->twos.two_in_begin[L] = p + 1;
        p += count;
    }
    ch->twos.two_in_begin[nb_lit] = p + 1;

    p = ch->guards.pnt_guard_in_field_current;
    for (int32_t L = 0; L < nb_lit; ++L) {
        int32_t count = occ[L];
        ch->guards.guard_in_current[L] = p;
        ch->guards.guard_in_begin[L] = p + 1;
        p += count + 1;
        ch->guards.guard_in_end[L] = p;
    }
    ch->guards.pnt_guard_in_field_current = p;

    int32_t* w = ch->cubes.cub_set;
    int32_t c = 0;
    for (int32_t i = 0; i < nb_cl; ++i) {
        // Each cube appends to the guard lists of its first two codes, two
        // random accesses: ask for the list cursors some cubes ahead and for
        // the list tails they point to nearer.
        if (i + 2 * kAheadCubes < nb_cl) prefetch_guard_cursors(ch, dnf->cl_begin + i + 2 * kAheadCubes);
        if (i + kAheadCubes < nb_cl) prefetch_guard_tails(ch, dnf->cl_begin + i + kAheadCubes);
        const int32_t* b = dnf->cl_begin[i];
        const int32_t* e = dnf->cl_begin[i + 1];
        if (e - b == 0) continue;
        if (e - b == 2) {
            ch->twos.two_in_field[++two_in_current[b[0]]] = b[1] ^ 1;
            ch->twos.two_in_field[++two_in_current[b[1]]] = b[0] ^ 1;
            continue;
        }
        int32_t* const start = w;
        ++c;
        for (const int32_t* q = b; q < e; ++q) {
            if (q - b < 2) add_guard(ch, *q, c);
            *w++ = *q;
        }
        set_cube(ch, c, start, w);
    }
    set_store_end(ch, c + 1, w);

    std::free(two_in_current);
    std::free(dnf->cl_begin);
    dnf->cl_begin = nullptr;

    ch->cubes.cub_act = alloc_zeroed<int32_t>(ch->cubes.max_nb_cub);
    ch->cubes.cub_gen = alloc_zeroed<int32_t>(ch->cubes.max_nb_cub);
    ch->codes.recipe = alloc_array<int32_t>(nb_var);
    ch->trail.saved_derived_lit = alloc_array<int32_t>(static_cast<size_t>(nb_var) + 2);
    ch->trail.saved_derived_lit[0] = NONE;
    ch->trail.left_choi_lit = alloc_array<int32_t>(static_cast<size_t>(nb_var) + 2);
    ch->codes.lit_activity = alloc_zeroed<int32_t>(nb_lit);
    ch->codes.var_activity = alloc_zeroed<int32_t>(static_cast<size_t>(nb_var) + 1);
    ch->codes.ac = alloc_zeroed<int32_t>(nb_lit);
    ch->codes.lit_n = alloc_zeroed<int32_t>(nb_lit);
    ch->codes.lit_ind = alloc_array<int32_t>(nb_lit);
    std::fill(ch->codes.lit_ind, ch->codes.lit_ind + nb_lit, NOT_TRUE);
    ch->trail.der_lit_lev_0 = alloc_array<int32_t>(static_cast<size_t>(nb_var) + kLevel0Spare);
    ch->trail.nb_der_lit_lev_0 = 0;
    ch->trail.queu = alloc_array<int32_t>(static_cast<size_t>(nb_lit) + kQueueSpare);

    ch->nb_cub = c + 1;
    ch->last_cub = c;
    ch->nb_all_cub = c + 1;
    ch->first_learned_init = c + 1;
    ch->nb_cub_reviewed = c + 1;
    ch->first_review_cub = c + 1;
    ch->border_input_cub = c + 1;
    ch->choice.nb_choice_two = 0;
    ch->choice.nb_choice_st = 0;
    init_my_log_gluO85(ch);
    ch->cubes.max_cub_gen = 0;
    assert(guard_lists_consistent(ch));
}

int reset_db_O83(int32_t backtrack_limit, CHpGNO83* ch) {
    const int32_t nb_cub = ch->nb_cub;
    const int32_t nb_lit = ch->nb_lit;
    int64_t u = ch->cubes.cube_records[nb_cub].off;
    ch->run.bk_limit = rounded_backtrack_limit(ch, backtrack_limit);
    ch->cubes.max_base_inc = growth_room(ch, ch->run.bk_limit, kRebuildSlack, false);
    ch->run.try_if_easy = 0;
    ch->cubes.max_nb_cub = nb_cub + ch->cubes.max_base_inc;

    int64_t store = cube_store_size(ch, ch->strategy, kStorePerBlockRebuild, u);
    auto* new_set = alloc_array<int32_t>(static_cast<size_t>(store));
    auto *new_records = alloc_array<CubeRecord>(static_cast<size_t>(ch->cubes.max_nb_cub) + 1);
    std::memcpy(new_set, ch->cubes.cub_set, static_cast<size_t>(u) * sizeof(int32_t));
    std::memcpy(new_records, ch->cubes.cube_records,
                (static_cast<size_t>(nb_cub) + 1) * sizeof(CubeRecord));
    std::free(ch->cubes.cub_set);
    std::free(ch->cubes.cube_records);
    ch->cubes.cub_set = new_set;
    ch->cubes.cube_records = new_records;
    ch->cubes.max_cub_data_pnt = ch->cubes.cub_set + store - 1;

    // Each list keeps its capacity, but always has room for the cubes it
    // guards plus one spare slot, even if an interrupted review left a cube
    // out of its list.
    auto* need = alloc_zeroed<int32_t>(nb_lit);
    for (int32_t i = 1; i < nb_cub; ++i) {
        const CubeRecord &r = ch->cubes.cube_records[i];
        if (r.len >= 1) ++need[r.guard0];
        if (r.len >= 2) ++need[r.guard1];
    }
    int64_t capacities = 0;
    for (int32_t L = 0; L < nb_lit; ++L) {
        int32_t old_cap = ch->guards.guard_in_end[L] - ch->guards.guard_in_begin[L] + 1;
        need[L] = std::max(old_cap, need[L] ? need[L] + 1 : 0);
        capacities += need[L];
    }
    int32_t arena = arena_size(std::max(guard_arena_entries(ch, u), capacities));
    std::free(ch->guards.guard_in_field);
    ch->guards.guard_in_field = alloc_array<int32_t>(arena);
    ch->guards.pnt_guard_in_field_end = arena - 1;
    int32_t p = -1;
    for (int32_t L = 0; L < nb_lit; ++L) {
        ch->guards.guard_in_current[L] = p;
        ch->guards.guard_in_begin[L] = p + 1;
        p += need[L];
        ch->guards.guard_in_end[L] = p;
    }
    ch->guards.pnt_guard_in_field_current = p;
    std::free(need);

    auto* new_act = alloc_array<int32_t>(ch->cubes.max_nb_cub);
    auto* new_gen = alloc_array<int32_t>(ch->cubes.max_nb_cub);
    for (int32_t i = 1; i < nb_cub; ++i) {
        const CubeRecord &r = ch->cubes.cube_records[i];
        if (r.len >= 1) add_guard(ch, r.guard0, i);
        if (r.len >= 2) add_guard(ch, r.guard1, i);
        new_act[i] = ch->cubes.cub_act[i];
        new_gen[i] = ch->cubes.cub_gen[i];
    }
    std::free(ch->cubes.cub_act);
    std::free(ch->cubes.cub_gen);
    ch->cubes.cub_act = new_act;
    ch->cubes.cub_gen = new_gen;
    assert(guard_lists_consistent(ch));
    return 1;
}

void init_my_log_gluO85(CHpGNO83* ch) {
    const int32_t K = ch->last_cl_class;
    const int32_t M = ch->choice.max_glu;
    if (K == 0) {
        ch->choice.my_log_glu[0] = 1;
        ch->choice.my_log_glu[1] = 1;
    } else if (M <= kBandedLevelsUpTo) {
        int32_t c, w;
        if (M > K) {
            c = std::max(M / 5, 6);
            w = (M + 1) / K;
        } else {
            c = M <= kHalfStartUpTo ? M / 2 : 1;
            w = 1;
        }
        ch->choice.max_glu = std::min(M, kBandedLevelCap);
        int32_t b = 1;
        for (int32_t i = 0; i <= ch->choice.max_glu; ++i) {
            if (i == b) {
                ++c;
                b = i + w;
            }
            ch->choice.my_log_glu[i] = c;
        }
    } else if (M <= kDoubledLevelsUpTo) {
        for (int32_t i = 0; i <= M; ++i)
            ch->choice.my_log_glu[i] = ch->nb_zero_glu > kManyZeroLevels ? i + 1 : 2 * i + 1;
    } else if (M <= kHalfStepLevelsUpTo) {
        for (int32_t i = 0; i <= M; ++i) ch->choice.my_log_glu[i] = (3 * i) / 2 + 1;
    } else {
        ch->choice.max_glu = std::min(M, kLevelTableLast);
        for (int32_t i = 0; i <= ch->choice.max_glu; ++i) ch->choice.my_log_glu[i] = i + 1;
    }
}

void free_memO83(CHpGNO83 *ch) {
    int32_t** arrays[] = {&ch->trail.queu,         &ch->trail.der_lit_lev_0, &ch->codes.lit_ind,        &ch->codes.lit_n,         &ch->codes.ac,
                          &ch->codes.var_activity, &ch->codes.lit_activity,  &ch->trail.left_choi_lit,  &ch->trail.saved_derived_lit,
                          &ch->codes.recipe,       &ch->cubes.cub_gen,       &ch->cubes.cub_act,        &ch->twos.two_in_begin,  &ch->twos.two_in_field,
                          &ch->cubes.cub_set,      &ch->guards.guard_in_end,  &ch->guards.guard_in_current, &ch->guards.guard_in_begin,
                          &ch->guards.guard_in_field, &ch->trail.derived_lit};
    for (int32_t** a : arrays) {
        std::free(*a);
        *a = nullptr;
    }
    std::free(ch->cubes.cube_records);
    ch->cubes.cube_records = nullptr;
    report_release(ch);
}
