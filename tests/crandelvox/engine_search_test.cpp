// The search engine step by step: propagation and conflict analysis, the
// learned cube's layout and assertion level, guard-list growth, level 0,
// stamps, activity rescaling and the unwind test.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine_fixture.h"

namespace {

using Codes = std::vector<int32_t>;

// Deciding x1, x2, x3 false in turn: at the third level (x1 x3 x4) forces x4
// and (x2 x3 -x4) clashes with it. The first-UIP cube is the decision of
// level 3 with the decisions of levels 2 and 1, so the search goes back to
// level 2 and asserts x3 there.
TEST(CrandelvoxSearch, FirstUipCubeIsStoredWithItsAssertionLevel) {
    EngineDb db(4, {{1, 3, 4}, {2, 3, -4}});
    db.EnterLevelZero();
    ASSERT_EQ(db.Decide(0), 0);
    ASSERT_EQ(db.Decide(2), 0);
    ASSERT_EQ(db.Decide(4), 1);

    const int32_t learned = db.ch.nb_cub - 1;
    EXPECT_EQ(learned, 3);
    EXPECT_EQ(db.ch.codes.dominator, 4);
    // Conflict-level code, then the assertion-level code, then the rest ascending.
    EXPECT_EQ(db.CubeCodes(learned), (Codes{4, 2, 0}));
    EXPECT_EQ(db.ch.back_lev, 2);
    EXPECT_EQ(db.ch.run.nb_test_conf, 1);
    EXPECT_EQ(db.ch.cubes.cub_gen[learned], 1); // one more than the deepest cube used (input cubes are 0)
    EXPECT_EQ(db.ch.nb_new_cub, 1);
    EXPECT_EQ(db.GuardEntries(4).back(), learned);
    EXPECT_EQ(db.GuardEntries(2).back(), learned);
    // The trail ends at the UIP: what x3 forced is no longer true.
    EXPECT_EQ(db.ch.trail.derived_lit[db.ch.trail.index_der], 4);
    EXPECT_EQ(db.ch.codes.lit_ind[7], -2);

    db.ch.cur_lev = 3;
    recove_stateBO85_rs(&db.ch);
    db.ch.cur_lev = 2;
    ASSERT_EQ(SubstitutRO85_rs(&db.ch), 0);
    EXPECT_EQ(db.ch.codes.lit_ind[5], 2); // x3 true at level 2
    EXPECT_EQ(db.ch.codes.lit_n[5], learned);
    EXPECT_EQ(db.ch.nb_backtracks, 1);
}

// A one-literal learned cube sends the search to level 0, where what it
// asserts is kept apart from the trail; the run then finds the model.
TEST(CrandelvoxSearch, OneCodeCubeAssertsAtLevelZero) {
    EngineDb db(2, {{1, 2}, {1, -2}}, 2);
    TautBO85_rs(&db.ch);
    ASSERT_EQ(db.ch.result, 0);
    EXPECT_EQ(db.ch.cur_lev, -1);
    ASSERT_EQ(db.ch.nb_cub, 2);
    EXPECT_EQ(db.CubeCodes(1), (Codes{0}));
    EXPECT_EQ(db.GuardEntries(0), (Codes{1}));
    ASSERT_EQ(db.ch.trail.nb_der_lit_lev_0, 1);
    EXPECT_EQ(db.ch.trail.der_lit_lev_0[0], 1);
    EXPECT_EQ(db.ch.codes.lit_ind[1], 0);
    EXPECT_EQ(db.ch.trail.saved_derived_lit[0], -1);
    EXPECT_EQ(db.ch.codes.var_activity[0], 0); // x1 true in the model
}

// A full cube while propagating at level 0 is the proof, even with codes
// still queued behind it.
TEST(CrandelvoxSearch, ConflictAtLevelZeroProvesTautology) {
    EngineDb db(3, {{1, 2}, {1, -2}, {1, 3}});
    db.EnterLevelZero();
    db.ch.codes.dominator = 1; // asserts code 0: x1 false
    EXPECT_EQ(SubstitutRO85_rs(&db.ch), 1);
    EXPECT_EQ(db.ch.result, 1);
    EXPECT_EQ(db.ch.back_lev, -1);
}

TEST(CrandelvoxSearch, DecisionCubeReplacesOverlongDerivedCube) {
    struct Case {
        int32_t level;
        int32_t size; // derived cube, dominator included
        int32_t stored;
    };
    const Case cases[] = {{5, 97, 5},  {5, 96, 96},    {3, 33, 3},
                          {3, 32, 32}, {14, 1921, 14}, {16, 1500, 1500}};
    for (const Case &t : cases) {
        SCOPED_TRACE(testing::Message() << "level " << t.level << " size " << t.size);
        EngineDb db(2100, {{1, 2, 3}});
        // Decisions on variables 0.. at levels 1..level; the other recipe
        // codes are spread over the levels below the conflict.
        for (int32_t k = 1; k <= t.level; ++k) {
            db.ch.trail.left_choi_lit[k] = 2 * (k - 1);
            db.SetTrue(db.ch.trail.left_choi_lit[k], k);
        }
        db.ch.cur_lev = t.level;
        db.ch.codes.recipe_size = 0;
        for (int32_t i = 0; i < t.size - 1; ++i) {
            const int32_t code = 2 * (100 + i) + 1;
            db.SetTrue(code, 1 + i % (t.level - 1));
            db.ch.codes.recipe[db.ch.codes.recipe_size++] = code;
        }
        db.ch.codes.dominator = db.ch.trail.left_choi_lit[t.level];
        db.ch.codes.recipe[db.ch.codes.recipe_size++] = db.ch.codes.dominator;

        ASSERT_EQ(incl_lefttrBO85_rs(&db.ch), 1);
        const Codes cube = db.CubeCodes(db.ch.nb_cub - 1);
        EXPECT_EQ(static_cast<int32_t>(cube.size()), t.stored);
        EXPECT_EQ(cube[0], db.ch.trail.left_choi_lit[t.level]);
        EXPECT_EQ(db.ch.back_lev, t.level - 1);
    }
}

TEST(CrandelvoxSearch, SecondGuardTieGoesToHighestCode) {
    EngineDb db(8, {{1, 2, 3}});
    db.ch.cur_lev = 3;
    db.SetTrue(9, 2);
    db.SetTrue(4, 2);
    db.SetTrue(7, 1);
    db.SetTrue(12, 3);
    db.ch.codes.recipe_size = 0;
    for (int32_t code : {9, 4, 7, 12})
        db.ch.codes.recipe[db.ch.codes.recipe_size++] = code;
    db.ch.codes.dominator = 12;
    ASSERT_EQ(incl_lefttrBO85_rs(&db.ch), 1);
    EXPECT_EQ(db.CubeCodes(db.ch.nb_cub - 1), (Codes{12, 9, 4, 7}));
    EXPECT_EQ(db.ch.back_lev, 2);
}

TEST(CrandelvoxSearch, NoLearnedCubeWhenCubeSlotsRunOut) {
    EngineDb db(4, {{1, 3, 4}, {2, 3, -4}});
    db.ch.cubes.max_nb_cub = db.ch.nb_cub + 1;
    db.EnterLevelZero();
    db.Decide(0);
    db.Decide(2);
    const Codes guards_before = db.GuardEntries(4);
    EXPECT_EQ(db.Decide(4), 1);
    EXPECT_EQ(db.ch.run.no_memory, 1);
    EXPECT_EQ(db.ch.back_lev, -1);
    EXPECT_EQ(db.ch.nb_cub, 3);
    EXPECT_EQ(db.GuardEntries(4), guards_before);
}

// Lists grow to about twice their room, between 4 and 1024 slots more, at
// the end of the arena; when the arena is full nothing moves.
TEST(CrandelvoxSearch, GuardListGrowth) {
    EngineClauses clauses(2000, {1, 2, 3});
    clauses.push_back({4, 5, 6});
    EngineDb db(6, clauses);

    // Code 6 (x4) guards one cube in a list of two slots: filling it grows it.
    ASSERT_EQ(db.ch.guards.guard_in_end[6] - db.ch.guards.guard_in_begin[6] + 1, 2);
    const int32_t arena_top = db.ch.guards.pnt_guard_in_field_current;
    ASSERT_EQ(append_guard(6, 7, &db.ch), 1);
    EXPECT_EQ(db.GuardEntries(6), (Codes{2001, 7}));
    EXPECT_EQ(db.ch.guards.guard_in_begin[6], arena_top + 1);
    EXPECT_EQ(db.ch.guards.guard_in_end[6] - db.ch.guards.guard_in_begin[6] + 1, 2 + 4);
    EXPECT_EQ(db.ch.guards.pnt_guard_in_field_current, db.ch.guards.guard_in_end[6]);

    // Code 0 (x1) guards 2000 cubes in 2001 slots.
    const Codes before = db.GuardEntries(0);
    ASSERT_EQ(append_guard(0, 9, &db.ch), 1);
    EXPECT_EQ(db.ch.guards.guard_in_end[0] - db.ch.guards.guard_in_begin[0] + 1, 2001 + 1024);
    Codes expected = before;
    expected.push_back(9);
    EXPECT_EQ(db.GuardEntries(0), expected);

    // Arena full: the list stays where it was and the run must stop.
    db.ch.guards.pnt_guard_in_field_end = db.ch.guards.pnt_guard_in_field_current + 4;
    const int32_t b = db.ch.guards.guard_in_begin[6], c = db.ch.guards.guard_in_current[6], e = db.ch.guards.guard_in_end[6];
    db.ch.back_lev = 5;
    while (db.ch.guards.guard_in_current[6] + 1 < db.ch.guards.guard_in_end[6])
        ASSERT_EQ(append_guard(6, 8, &db.ch), 1);
    EXPECT_EQ(append_guard(6, 8, &db.ch), 0);
    EXPECT_EQ(db.ch.run.no_memory, 1);
    EXPECT_EQ(db.ch.back_lev, -1);
    EXPECT_EQ(db.ch.guards.guard_in_begin[6], b);
    EXPECT_EQ(db.ch.guards.guard_in_end[6], e);
    EXPECT_EQ(db.ch.guards.guard_in_current[6], e - 1);
    EXPECT_GT(db.ch.guards.guard_in_current[6], c);
}

// Running out of arena half-way through a level-0 round takes the round
// back: a code left true at level 0 with its guard list only partly
// treated would make cubes look full later.
TEST(CrandelvoxSearch, LevelZeroRoundOutOfMemoryIsTakenBack) {
    // x1 false forces x4 through (x1 x4); x4 true then moves a guard of
    // (-x4 x2 x3) onto x3, whose list cannot grow.
    EngineDb db(4, {{1, 4}, {-4, 2, 3}});
    db.ch.guards.guard_in_end[4] = db.ch.guards.guard_in_current[4] + 1;
    db.ch.guards.pnt_guard_in_field_end = db.ch.guards.pnt_guard_in_field_current;
    const Codes cube_before = db.CubeCodes(1);
    db.EnterLevelZero();
    db.ch.codes.dominator = 1;
    EXPECT_EQ(SubstitutRO85_rs(&db.ch), 1);
    EXPECT_EQ(db.ch.run.no_memory, 1);
    EXPECT_EQ(db.ch.result, 2);
    EXPECT_EQ(db.ch.trail.nb_der_lit_lev_0, 0);
    EXPECT_EQ(db.ch.codes.lit_ind[0], -2);
    EXPECT_EQ(db.ch.codes.lit_ind[7], -2);
    EXPECT_EQ(db.CubeCodes(1), cube_before);
    EXPECT_EQ(db.GuardEntries(7), (Codes{1}));

    // A run must not start in that state: it returns at once.
    db.ReadyForRun();
    TautBO85_rs(&db.ch);
    EXPECT_EQ(db.ch.cur_lev, -1);
    EXPECT_EQ(db.ch.nb_nodes, 0);
}

TEST(CrandelvoxSearch, StampWrapClearsOldMarks) {
    EngineDb db(3, {{1, 2, 3}});
    db.ch.codes.keyac = 5;
    new_stamp(&db.ch);
    EXPECT_EQ(db.ch.codes.keyac, 6);
    db.ch.codes.keyac = 0x7FFFFFFE;
    db.ch.codes.ac[3] = 1;
    db.ch.codes.ac[4] = -0x7FFFFFFE;
    new_stamp(&db.ch);
    EXPECT_EQ(db.ch.codes.keyac, 1);
    EXPECT_EQ(db.ch.codes.ac[3], 0);
    EXPECT_EQ(db.ch.codes.ac[4], 0);
}

TEST(CrandelvoxSearch, ActivitiesRescaleAtLoopTop) {
    EngineDb db(3, {{1, 2, 3}});
    db.ch.codes.var_activity[0] = 281;
    db.ch.codes.var_activity[1] = 3;
    db.ch.codes.var_activity[3] = 9; // the extra entry is scaled too
    db.ch.max_var_act = 281;
    EXPECT_EQ(is_sbrosO85(&db.ch), 0);
    EXPECT_EQ(db.ch.codes.var_activity[0], 70);
    EXPECT_EQ(db.ch.codes.var_activity[1], 0);
    EXPECT_EQ(db.ch.codes.var_activity[3], 2);
    EXPECT_EQ(db.ch.max_var_act, 70);
    db.ch.max_var_act = 280;
    is_sbrosO85(&db.ch);
    EXPECT_EQ(db.ch.codes.var_activity[0], 70);
}

TEST(CrandelvoxSearch, UnwindTestRestartsAndReviewRequests) {
    struct Case {
        int32_t strategy, level, nb_cub, conflicts, new_cubes;
        int expected;
        int32_t review;
    };
    const Case cases[] = {
        {1, 16, 70, 1, 0, 1, 0},  // strategy 1 restarts at depth 16 after a conflict
        {1, 15, 70, 1, 0, 0, 0},  // not above it
        {1, 16, 70, 0, 0, 0, 0},  // nor without a conflict in this run
        {0, 16, 70, 1, 0, 0, 0},  // others need nb_cub a multiple of 64
        {0, 20, 128, 1, 0, 1, 0}, //
        {3, 2, 70, 0, 551, 1, 1}, // more cubes than a block: review, at any depth
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(testing::Message() << "strategy " << t.strategy << " level " << t.level);
        EngineDb db(3, {{1, 2, 3}}, t.strategy);
        db.ch.cur_lev = t.level;
        db.ch.nb_cub = t.nb_cub;
        db.ch.nb_new_cub = t.new_cubes;
        db.ch.nb_cub_reviewed = 40;
        db.ch.first_learned_init = 2;
        db.ch.run.nb_test_conf = t.conflicts;
        db.ch.back_lev = t.level;
        EXPECT_EQ(is_sbrosO85(&db.ch), t.expected);
        EXPECT_EQ(db.ch.review_request, t.review);
        if (t.expected) {
            EXPECT_EQ(db.ch.back_lev, -1);
        }
        if (t.review) {
            EXPECT_EQ(db.ch.first_review_cub, 2);
        }
    }
}

// More level-0 codes than allowed also asks for a review, before any decision.
TEST(CrandelvoxSearch, LevelZeroCodesRequestReviewAtRunStart) {
    EngineDb db(3, {{1, 2, 3}});
    db.ch.max_nb_der_lit_lev_0 = 0;
    db.ch.trail.der_lit_lev_0[db.ch.trail.nb_der_lit_lev_0++] = 1;
    db.SetTrue(1, 0);
    TautBO85_rs(&db.ch);
    EXPECT_EQ(db.ch.review_request, 1);
    EXPECT_EQ(db.ch.nb_nodes, 0);
    EXPECT_EQ(db.ch.cur_lev, -1);
}

// Every cube's record names its codes and its first two codes, the cubes
// lie one after another in the store, and each cube is in the guard lists
// of exactly its guards: what the propagation trusts instead of the codes.
void ExpectRecordsExact(const EngineDb &db) {
    std::vector<int32_t> guarded(static_cast<size_t>(db.ch.nb_lit), 0);
    for (int32_t i = 1; i < db.ch.nb_cub; ++i) {
        const CubeRecord &r = db.ch.cubes.cube_records[i];
        ASSERT_GE(r.len, 1) << i;
        ASSERT_EQ(r.off + r.len, db.ch.cubes.cube_records[i + 1].off) << i;
        const int32_t *codes = cube_begin(&db.ch, i);
        ASSERT_EQ(r.guard0, codes[0]) << i;
        ASSERT_EQ(r.guard1, r.len > 1 ? codes[1] : codes[0]) << i;
        ++guarded[r.guard0];
        if (r.len > 1) ++guarded[r.guard1];
    }
    for (int32_t l = 0; l < db.ch.nb_lit; ++l)
        ASSERT_EQ(db.ch.guards.guard_in_current[l] - db.ch.guards.guard_in_begin[l] + 1, guarded[l]) << l;
}

// Whole runs with restarts and both kinds of review under every strategy,
// as the driver makes them, on a random 3-SAT formula of 90 variables.
TEST(CrandelvoxSearch, CubeRecordsStayExactThroughRunsAndReviews) {
    uint64_t state = 7;
    auto next = [&state](uint32_t n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int32_t>((state >> 33) % n);
    };
    EngineClauses clauses;
    for (int i = 0; i < 420; ++i) {
        std::vector<int32_t> c;
        while (c.size() < 3) {
            const int32_t v = next(90) + 1;
            bool seen = false;
            for (int32_t l : c)
                seen = seen || l == v || l == -v;
            if (!seen) c.push_back(next(2) ? v : -v);
        }
        clauses.push_back(c);
    }
    for (int32_t strategy = 0; strategy <= 4; ++strategy) {
        SCOPED_TRACE(strategy);
        EngineDb db(90, clauses, strategy);
        int reviews = 0;
        for (int run = 0; run < 2000 && db.ch.result == 2 && !db.ch.run.no_memory; ++run) {
            db.ReadyForRun();
            TautBO85_rs(&db.ch);
            ExpectRecordsExact(db);
            if (db.ch.review_request) {
                ++reviews;
                if (db.ch.trail.nb_der_lit_lev_0 == 0) {
                    base_reviewBO83_opt2(&db.ch);
                } else {
                    if (db.ch.trail.nb_der_lit_lev_0 > db.ch.max_nb_der_lit_lev_0)
                        db.ch.max_nb_der_lit_lev_0 *= 2;
                    base_reviewBO85_opt1(&db.ch);
                }
                if (db.ch.result == 2) ExpectRecordsExact(db);
            } else {
                db.ch.last_cub = db.ch.nb_cub - 1;
            }
        }
        EXPECT_NE(db.ch.result, 2);
        EXPECT_GT(reviews, 0);
        recove_state0_BO85(&db.ch);
    }
}

} // namespace
