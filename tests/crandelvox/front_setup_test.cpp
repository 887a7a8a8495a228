// Database set-up: cube store, guard and two-literal lists, sizes from the
// backtrack limit, strategy overrides, the level table and the rebuild.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "setup.h"
#include "literal_codes.h"

namespace {

using Clauses = std::vector<std::vector<int32_t>>;  // input literals, e.g. {1, -2}

// Fills dnf with the clauses as the reader would, in malloc'd stores that
// init_BO83 releases.
void MakeFormula(St_dnf& dnf, int32_t nb_var, const Clauses& clauses) {
    dnf = St_dnf{};
    size_t codes = 0;
    for (const auto& c : clauses) codes += c.size();
    // The extra element keeps the request above zero bytes even when the clauses hold no literals.
    dnf.lits = static_cast<int32_t*>(std::malloc((codes + 1) * sizeof(int32_t)));
    // The clauses need one pointer more than their number, for the end pointer written after the
    // loop.
    dnf.cl_begin = static_cast<int32_t**>(std::malloc((clauses.size() + 2) * sizeof(int32_t*)));
    int32_t* w = dnf.lits;
    for (size_t i = 0; i < clauses.size(); ++i) {
        dnf.cl_begin[i] = w;
        // Variable v becomes code 2v-2 and its negation 2v-1, so {-2, -3, 4} is stored as 3, 5, 6.
        for (int32_t lit : clauses[i]) *w++ = lit_code(lit);
    }
    // Clause i ends where clause i + 1 begins, so the last one needs this closing pointer. An
    // empty clause shows up as two equal neighbours.
    dnf.cl_begin[clauses.size()] = w;
    dnf.nb_var = nb_var;
    dnf.nb_cl = static_cast<int32_t>(clauses.size());
    dnf.backtrack_limit = 1000;
}

// Runs the whole set-up on a small formula and owns the resulting record until the destructor
// frees it. The clause stores in dnf pass to init_BO83, so nothing here frees them.
struct Database {
    St_dnf dnf;
    CHpGNO83 ch;
    // announced_clauses only matters for the sizes init_CHpO83 derives from it.
    Database(int32_t nb_var, const Clauses& clauses, int32_t backtrack_limit = 1000, int32_t easy = 0,
          int32_t strategy = 0, int32_t announced_clauses = -1) {
        MakeFormula(dnf, nb_var, clauses);
        dnf.backtrack_limit = backtrack_limit;
        // The record must exist before the two settings below are stored in it, and both must be
        // in place before init_BO83, which picks the strategy and the limits from them.
        init_CHpO83(nb_var, announced_clauses < 0 ? dnf.nb_cl : announced_clauses, &ch);
        ch.run.try_if_easy = easy;
        ch.strategy = strategy;
        init_BO83(&dnf, &ch);
    }
    ~Database() { free_memO83(&ch); }

    std::vector<int32_t> Cube(int32_t i) const { return {cube_begin(&ch, i), cube_end(&ch, i)}; }
    std::vector<int32_t> GuardList(int32_t L) const {
        const GuardLists& g = ch.guards;
        // guard_in_current is the index of the last entry, not one past it, hence the + 1. An
        // empty list has its current index one below its begin, which gives an empty range here.
        return {g.guard_in_field + g.guard_in_begin[L], g.guard_in_field + g.guard_in_current[L] + 1};
    }
    std::vector<int32_t> TwoList(int32_t L) const {
        const TwoLists& t = ch.twos;
        // The two-literal lists lie back to back without spare room, so the begin of code L + 1 is
        // the end of code L.
        return {t.two_in_field + t.two_in_begin[L], t.two_in_field + t.two_in_begin[L + 1]};
    }
};

TEST(CrandelvoxSetUp, OnlyTwoLiteralClausesGiveNoCubes) {
    Database s(2, {{1, 2}, {-1, 2}, {1, -2}});
    // Number 0 is not used for a cube and nb_cub is one past the last number, so 1 means that the
    // store is empty.
    EXPECT_EQ(s.ch.nb_cub, 1);
    EXPECT_EQ(s.ch.nb_two, 3);
    EXPECT_EQ(s.ch.cubes.cube_records[0].off, 0);
    EXPECT_EQ(s.ch.cubes.cube_records[1].off, 0);
    // A list holds the complement of the partner code, in file order. Clause {1, 2} has codes 0
    // and 2 and puts 3 into list 0 and 1 into list 2; clause {1, -2} has codes 0 and 3 and adds 2
    // to list 0.
    EXPECT_EQ(s.TwoList(0), (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(s.TwoList(1), (std::vector<int32_t>{3}));
    EXPECT_EQ(s.TwoList(2), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(s.TwoList(3), (std::vector<int32_t>{1}));
}

TEST(CrandelvoxSetUp, CubesGuardsAndSearchArrays) {
    Database s(4, {{1}, {1, 2, 3}, {-1, 2}, {-2, -3, 4}});
    // Three clauses go to the store as cubes 1 to 3. The two-literal clause {-1, 2} takes no
    // number, so the clause after it becomes cube 3.
    ASSERT_EQ(s.ch.nb_cub, 4);
    EXPECT_EQ(s.Cube(1), (std::vector<int32_t>{0}));
    EXPECT_EQ(s.Cube(2), (std::vector<int32_t>{0, 2, 4}));
    EXPECT_EQ(s.Cube(3), (std::vector<int32_t>{3, 5, 6}));
    // A one-literal cube is only in its literal's list; longer ones in their first two codes' lists.
    EXPECT_EQ(s.GuardList(0), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(s.GuardList(2), (std::vector<int32_t>{2}));
    EXPECT_EQ(s.GuardList(3), (std::vector<int32_t>{3}));
    EXPECT_EQ(s.GuardList(5), (std::vector<int32_t>{3}));
    for (int32_t L : {1, 4, 6, 7}) EXPECT_TRUE(s.GuardList(L).empty()) << L;
    // Each list has room for every long-clause occurrence of its code plus one.
    const int32_t occ[8] = {2, 0, 1, 1, 1, 1, 1, 0};
    // The end index is inclusive, so end minus begin equals the occurrence count and the list has
    // one slot more. Code 4 counts once although it stands third in cube 2 and guards nothing.
    for (int32_t L = 0; L < 8; ++L) EXPECT_EQ(s.ch.guards.guard_in_end[L] - s.ch.guards.guard_in_begin[L], occ[L]) << L;
    EXPECT_EQ(s.TwoList(1), (std::vector<int32_t>{3}));
    EXPECT_EQ(s.TwoList(2), (std::vector<int32_t>{0}));
    EXPECT_EQ(s.ch.nb_two, 1);

    EXPECT_EQ(s.ch.last_cub, 3);
    EXPECT_EQ(s.ch.border_input_cub, 4);
    EXPECT_EQ(s.ch.first_learned_init, 4);
    EXPECT_EQ(s.ch.result, 2);
    EXPECT_EQ(s.ch.cubes.min_saved_rang, 4);
    // Cube numbers start at 1, so the three input cubes plus the growth allowance give the highest
    // total.
    EXPECT_EQ(s.ch.cubes.max_nb_cub, s.ch.cubes.max_base_inc + 4 - 1);
    for (int32_t L = 0; L < 8; ++L) EXPECT_EQ(s.ch.codes.lit_ind[L], -2);
    EXPECT_EQ(s.ch.trail.saved_derived_lit[0], NONE);
    EXPECT_EQ(s.ch.trail.index_der, -1);
    // Null pointers show that set-up has released the reader's stores and left nothing to be freed
    // twice.
    EXPECT_EQ(s.dnf.lits, nullptr);
    EXPECT_EQ(s.dnf.cl_begin, nullptr);
}

TEST(CrandelvoxSetUp, EmptyClauseDecidesAndStaysOutOfTheStore) {
    Database s(3, {{1, 2, 3}, {}, {-1}});
    // Result 1 is the unsatisfiable verdict, reached here before any search.
    EXPECT_EQ(s.ch.result, 1);
    // The empty clause takes no number, so {-1} becomes cube 2, not 3.
    ASSERT_EQ(s.ch.nb_cub, 3);
    EXPECT_EQ(s.Cube(1), (std::vector<int32_t>{0, 2, 4}));
    EXPECT_EQ(s.Cube(2), (std::vector<int32_t>{1}));
}

// Expected limits for one set of inputs; the block size follows from the announced clause count,
// not from the single clause stored.
struct LimitCase {
    int32_t backtrack_limit;
    int32_t easy;
    int32_t announced_clauses;  // sets the block size
    int64_t bk_limit;
    int32_t max_base_inc;
};

// The limit becomes the next multiple of the block above it: with block 550, 100000 gives 182 *
// 550 = 100100. An easy try gets six blocks, 3300, whatever limit was asked for. The last row's
// allowance adds up to 2613750, so the 2600000 of the first row is no ceiling for the others.
const LimitCase kLimits[] = {
    {100000000, 0, 3, 100000450, 2600000},
    {100000000, 1, 3, 3300, 550 + 3300 + 20},
    {1100, 0, 3, 1650, 550 + 1650 + 20},  // an exact multiple still gains a block
    {100000, 0, 3, 100100, 550 + 100100 / 8 + 70000},
    {19900000, 0, 3199999, 19950000, 50000 + 2493750 + 70000},  // block 50000
};

TEST(CrandelvoxSetUp, LimitsFromTheBacktrackLimit) {
    for (const LimitCase& c : kLimits) {
        SCOPED_TRACE(c.backtrack_limit);
        Database s(3, {{1, 2, 3}}, c.backtrack_limit, c.easy, 0, c.announced_clauses);
        EXPECT_EQ(s.ch.run.bk_limit, c.bk_limit);
        EXPECT_EQ(s.ch.cubes.max_base_inc, c.max_base_inc);
    }
}

// Inputs n (variables) and m (clauses) with the sizes expected from them.
struct ContextCase {
    int32_t n, m;
    int32_t interval, stack, block, max_level0;
};

TEST(CrandelvoxSetUp, ContextSizesFromTheFormula) {
    // The clock interval shrinks when either count grows. The last column fits n / 256 with a
    // floor of 2: 5001 gives 19, 100 gives 2. Larger clause counts fit a block of (m + 1) / 64, up
    // to 50000: 40001 gives 625. The usual 550 is no lower bound, since 34999 gives 546.
    const ContextCase cases[] = {
        {100, 100, 511, 32, 550, 2},         {2001, 0, 255, 32, 550, 7},
        {0, 8001, 255, 32, 550, 2},          {5001, 0, 127, 32, 550, 19},
        {0, 20001, 127, 32, 550, 2},         {10001, 0, 63, 32, 550, 39},
        {0, 40001, 63, 32, 625, 2},          {1500000, 0, 63, 48, 550, 5859},
        {5000000, 34999, 63, 64, 546, 19531}, {0, 5000000, 63, 32, 50000, 2},
    };
    for (const ContextCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.m);
        // The record is left uninitialised on purpose of the check: init_CHpO83 alone has to fill
        // the fields read below.
        CHpGNO83 ch;
        init_CHpO83(c.n, c.m, &ch);
        EXPECT_EQ(ch.run.delta_bk_for_clock_reset, c.interval);
        EXPECT_EQ(ch.run.border_bk_for_clock_reset, c.interval);
        EXPECT_EQ(ch.choice.size_choi_stack, c.stack);
        EXPECT_EQ(ch.choice.border_var_choi_stack, c.stack - 1);
        EXPECT_EQ(ch.cubes.block_size_boder, c.block);
        EXPECT_EQ(ch.max_nb_der_lit_lev_0, c.max_level0);
        EXPECT_EQ(ch.nb_cub, c.m + 1);
        EXPECT_EQ(ch.result, 2);
        // Freeing must also work after init_CHpO83 alone, with no formula loaded.
        free_memO83(&ch);
    }
}

TEST(CrandelvoxSetUp, StrategyOverrides) {
    // 42 = 6 * 7 variables, 133 clauses, the last of 6 literals: the static strategy.
    Clauses pigeon(132, std::vector<int32_t>{1, -2});
    // Seven pigeons in six holes give 7 + 6 * 21 = 133 clauses. Only the counts and the last
    // clause's length imitate that formula; the other clauses are copies of one pair.
    pigeon.push_back({1, 2, 3, 4, 5, 6});
    for (int32_t strategy : {0, 1, 4}) {
        Database s(42, pigeon, 1000, 0, strategy);
        EXPECT_EQ(s.ch.strategy, 2) << strategy;
        EXPECT_EQ(s.ch.is_rand, 0);
    }
    // 100 variables, 430 clauses of length 3: random 3-CNF settings.
    Clauses random3(430, std::vector<int32_t>{1, -2, 3});
    {
        Database s(100, random3, 1000, 0, 1);
        EXPECT_EQ(s.ch.strategy, 3);
        EXPECT_EQ(s.ch.is_rand, 1);
        EXPECT_EQ(s.ch.cubes.block_size_boder, 1000);
        EXPECT_EQ(s.ch.saved_rang_old, 4);
        EXPECT_EQ(s.ch.saved_rang_all, 7);
        // The block of 1000 is in force before the limit is rounded: 1000 becomes 2000, where a
        // block of 550 would give 1100.
        EXPECT_EQ(s.ch.run.bk_limit, 2000);
    }
    // Ratio 5 for 3-CNF is not the random shape.
    Clauses ratio5(500, std::vector<int32_t>{1, -2, 3});
    Database s(100, ratio5, 1000, 0, 1);
    // Without the random shape the requested strategy 1 stays as it was.
    EXPECT_EQ(s.ch.strategy, 1);
    EXPECT_EQ(s.ch.is_rand, 0);
    EXPECT_EQ(s.ch.cubes.block_size_boder, 550);
}

struct LevelCase {
    int32_t K, M, nb_zero_glu;
    std::vector<int32_t> first;  // my_log_glu[0 ..]
    int32_t max_glu_after;
};

TEST(CrandelvoxSetUp, LevelTable) {
    // The fourth and fifth rows differ only in nb_zero_glu, which changes the step between entries
    // from 1 to 2. The last row shows max_glu cut from 5000 to 4095.
    const LevelCase cases[] = {
        {0, 30, 0, {1, 1}, 30},
        {2, 10, 0, {6, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8}, 10},
        {12, 10, 0, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 10},
        {1, 100, 100, {1, 2, 3, 4}, 100},
        {1, 100, 5, {1, 3, 5, 7}, 100},
        {1, 200, 0, {1, 2, 4, 5, 7}, 200},
        {1, 5000, 0, {1, 2, 3}, 4095},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "K " << c.K << " M " << c.M);
        // Zeroed because init_CHpO83 is not called here; the three fields set below are the only
        // nonzero input of the table.
        CHpGNO83 ch{};
        ch.last_cl_class = c.K;
        ch.nb_zero_glu = c.nb_zero_glu;
        ch.choice.max_glu = c.M;
        init_my_log_gluO85(&ch);
        for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(ch.choice.my_log_glu[i], c.first[i]) << i;
        EXPECT_EQ(ch.choice.max_glu, c.max_glu_after);
    }
    // The full table ends with 4095, and every level past it weighs the same.
    CHpGNO83 ch{};
    ch.last_cl_class = 1;
    ch.choice.max_glu = 5000;
    init_my_log_gluO85(&ch);
    EXPECT_EQ(my_log_gluO85(&ch, 4094), 4095);
    EXPECT_EQ(my_log_gluO85(&ch, 5000), 4095);
}

// Appends a learned cube as the search would, without entering it into guard lists.
void AppendCube(CHpGNO83& ch, const std::vector<int32_t>& codes, int32_t act, int32_t gen) {
    // nb_cub is the number of the next free cube, and its begin is already known from the store
    // end. No room is checked, so the caller must stay below max_nb_cub.
    int32_t* const b = cube_begin(&ch, ch.nb_cub);
    int32_t* w = b;
    for (int32_t L : codes) *w++ = L;
    ch.cubes.cub_act[ch.nb_cub] = act;
    ch.cubes.cub_gen[ch.nb_cub] = gen;
    set_cube(&ch, ch.nb_cub, b, w);
    // The new end must be recorded under the raised count, because the next append reads its begin
    // from there.
    set_store_end(&ch, ++ch.nb_cub, w);
}

TEST(CrandelvoxSetUp, RebuildKeepsCubesAndRelaysGuards) {
    Database s(4, {{1}, {1, 2, 3}, {-1, 2}, {-2, -3, 4}}, 100000, 1);
    // The easy try gives this short limit first, so the rebuild has something to enlarge.
    ASSERT_EQ(s.ch.run.bk_limit, 3300);
    std::vector<int32_t> capacity(8);
    for (int32_t L = 0; L < 8; ++L) capacity[L] = s.ch.guards.guard_in_end[L] - s.ch.guards.guard_in_begin[L] + 1;
    // Two learned cubes guarded by code 7, whose list has room for one entry:
    // as after a review that could not grow the list.
    AppendCube(s.ch, {7, 1}, 5, 2);
    AppendCube(s.ch, {7, 3, 4}, 9, 3);
    // An input cube gets a distinct activity too, to show that the rebuild carries over more than
    // the learned cubes' values.
    s.ch.cubes.cub_act[2] = 4;

    EXPECT_EQ(reset_db_O83(100000, &s.ch), 1);
    EXPECT_EQ(s.ch.run.try_if_easy, 0);
    EXPECT_EQ(s.ch.run.bk_limit, 100100);
    // Unlike at first set-up, no block is added: 12512 + 70000 = 82512, not 83062.
    EXPECT_EQ(s.ch.cubes.max_base_inc, 100100 / 8 + 70000);
    EXPECT_EQ(s.ch.cubes.max_nb_cub, s.ch.nb_cub + s.ch.cubes.max_base_inc);
    ASSERT_EQ(s.ch.nb_cub, 6);
    EXPECT_EQ(s.ch.cubes.cube_records[0].off, 0);
    EXPECT_EQ(s.Cube(2), (std::vector<int32_t>{0, 2, 4}));
    EXPECT_EQ(s.Cube(4), (std::vector<int32_t>{7, 1}));
    EXPECT_EQ(s.Cube(5), (std::vector<int32_t>{7, 3, 4}));
    EXPECT_EQ(s.ch.cubes.cub_act[2], 4);
    EXPECT_EQ(s.ch.cubes.cub_act[5], 9);
    EXPECT_EQ(s.ch.cubes.cub_gen[4], 2);
    EXPECT_EQ(s.GuardList(0), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(s.GuardList(1), (std::vector<int32_t>{4}));
    EXPECT_EQ(s.GuardList(3), (std::vector<int32_t>{3, 5}));
    // Both learned cubes are listed now, although this list had one slot before. The rebuild lays
    // the lists out from the stored cubes, in rising cube number.
    EXPECT_EQ(s.GuardList(7), (std::vector<int32_t>{4, 5}));
    for (int32_t L = 0; L < 8; ++L) {
        int32_t now = s.ch.guards.guard_in_end[L] - s.ch.guards.guard_in_begin[L] + 1;
        int32_t held = s.ch.guards.guard_in_current[L] - s.ch.guards.guard_in_begin[L] + 1;
        EXPECT_GE(now, capacity[L]) << L;
        EXPECT_GT(now, held) << L;  // a spare slot in every list that holds cubes
        if (L > 0) {
            // Ends are inclusive, so a list starts right after the previous one, with no gap or
            // overlap.
            EXPECT_EQ(s.ch.guards.guard_in_begin[L], s.ch.guards.guard_in_end[L - 1] + 1) << L;
        }
    }
    // The last list must end within the used part of the field, and that part within the
    // allocation.
    EXPECT_LE(s.ch.guards.guard_in_end[7], s.ch.guards.pnt_guard_in_field_current);
    EXPECT_LE(s.ch.guards.pnt_guard_in_field_current, s.ch.guards.pnt_guard_in_field_end);
}

} // namespace
