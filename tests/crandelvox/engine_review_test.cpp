// Reviews of the cube database: which learned cubes go, how the store is
// compacted and re-guarded, how level-0 codes leave the formula, the
// threshold adaptation, and a review that runs out of arena.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "engine_fixture.h"

namespace {

using Codes = std::vector<int32_t>;

Codes LongCube(int32_t first_var, int32_t length) {
    Codes c(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i)
        c[static_cast<size_t>(i)] = 2 * (first_var + i);
    return c;
}

// Every cube is in the lists of exactly its first two codes, and nothing else is.
void ExpectGuardsMatchStore(const EngineDb &db) {
    std::vector<Codes> expected(static_cast<size_t>(db.ch.nb_lit));
    for (int32_t i = 1; i < db.ch.nb_cub; ++i) {
        const Codes cube = db.CubeCodes(i);
        expected[static_cast<size_t>(cube[0])].push_back(i);
        if (cube.size() > 1) expected[static_cast<size_t>(cube[1])].push_back(i);
    }
    for (int32_t l = 0; l < db.ch.nb_lit; ++l) {
        Codes actual = db.GuardEntries(l);
        std::sort(actual.begin(), actual.end());
        EXPECT_EQ(actual, expected[static_cast<size_t>(l)]) << "code " << l;
    }
}

void PrepareReview(EngineDb &db) {
    db.ch.first_review_cub = std::min(db.ch.first_learned_init, db.ch.nb_cub_reviewed);
    db.ch.review_request = 1;
}

TEST(CrandelvoxReview, NothingLearnedChangesNothing) {
    EngineDb db(6, {{1, 2, 3}, {4, 5, 6}});
    db.ch.saved_rang_all = 43;
    const Codes lists_before = db.GuardEntries(0);
    for (void (*review)(CHpGNO83 *) : {base_reviewBO83_opt2, base_reviewBO85_opt1}) {
        PrepareReview(db);
        review(&db.ch);
        EXPECT_EQ(db.ch.nb_cub, 3);
        EXPECT_EQ(db.ch.saved_rang_all, 43);
        EXPECT_EQ(db.ch.saved_rang_old, 8);
        EXPECT_EQ(db.ch.nb_all_cub, 3);
        EXPECT_EQ(db.ch.review_request, 0);
        EXPECT_EQ(db.CubeCodes(2), (Codes{6, 8, 10}));
        EXPECT_EQ(db.GuardEntries(0), lists_before);
    }
}

// Rule 1: longer than saved_rang_all and used at most 6 times, unless it is
// the newest cube. With fewer than 16 reviewable cubes the old range is
// empty and any deletion raises saved_rang_all.
TEST(CrandelvoxReview, LongRarelyUsedCubesGoButNotTheNewest) {
    EngineDb db(60, {{1, 2, 3}, {4, 5, 6}});
    db.AddLearnedCube(LongCube(0, 45), 0);
    const Codes used = LongCube(1, 45);
    db.AddLearnedCube(used, 7);
    db.AddLearnedCube({1, 3, 5}, 0);
    const Codes newest = LongCube(2, 50);
    db.AddLearnedCube(newest, 0);
    PrepareReview(db);
    base_reviewBO83_opt2(&db.ch);

    ASSERT_EQ(db.ch.nb_cub, 6);
    EXPECT_EQ(db.CubeCodes(1), (Codes{0, 2, 4}));
    EXPECT_EQ(db.CubeCodes(3), used);
    EXPECT_EQ(db.CubeCodes(4), (Codes{1, 3, 5}));
    EXPECT_EQ(db.CubeCodes(5), newest);
    EXPECT_EQ(db.ch.cubes.cub_act[3], 7);
    EXPECT_EQ(db.ch.cubes.cub_gen[3], 1);
    EXPECT_EQ(db.ch.saved_rang_all, 43);
    EXPECT_EQ(db.ch.nb_all_cub, 3 + 4);
    EXPECT_EQ(db.ch.nb_cub_reviewed, 6);
    EXPECT_EQ(db.ch.nb_new_cub, 0);
    EXPECT_EQ(db.ch.last_cub, 5);
    EXPECT_EQ(db.ch.border_input_cub, 3);
    ExpectGuardsMatchStore(db);
}

// Rule 2 deletes long cubes of the oldest sixteenth whose activity is below
// a floor of 60, one more for every 1024 nodes.
TEST(CrandelvoxReview, ActivityFloorGrowsWithNodes) {
    for (const int64_t nodes : {1023, 1024}) {
        SCOPED_TRACE(nodes);
        EngineDb db(40, {{1, 2, 3}});
        for (int32_t i = 0; i < 16; ++i)
            db.AddLearnedCube(LongCube(i, 10), 60);
        db.ch.nb_nodes = nodes;
        PrepareReview(db);
        base_reviewBO83_opt2(&db.ch);
        EXPECT_EQ(db.ch.nb_cub, nodes < 1024 ? 18 : 17);
        EXPECT_EQ(db.CubeCodes(2), LongCube(nodes < 1024 ? 0 : 1, 10));
        ExpectGuardsMatchStore(db);
    }
}

TEST(CrandelvoxReview, ThresholdsMoveByOne) {
    struct Case {
        int32_t old_in, all_in, old_out, all_out;
    };
    // 64 short cubes, none deleted: q = 4.
    const Case cases[] = {{8, 43, 7, 43}, {4, 43, 4, 42}, {4, 42, 4, 42}};
    for (const Case &t : cases) {
        SCOPED_TRACE(testing::Message() << t.old_in << " " << t.all_in);
        EngineDb db(70, {{1, 2, 3}});
        ASSERT_EQ(db.ch.cubes.min_saved_rang, 4);
        for (int32_t i = 0; i < 64; ++i)
            db.AddLearnedCube(LongCube(i, 3), 100);
        db.ch.saved_rang_old = t.old_in;
        db.ch.saved_rang_all = t.all_in;
        PrepareReview(db);
        base_reviewBO83_opt2(&db.ch);
        EXPECT_EQ(db.ch.nb_cub, 66);
        EXPECT_EQ(db.ch.saved_rang_old, t.old_out);
        EXPECT_EQ(db.ch.saved_rang_all, t.all_out);
    }
}

// x1 false and x6 true for good: (x1 x2 x3) keeps only x2 x3, (-x1 x4 x5)
// is satisfied and goes, (x4 x5 -x6) keeps x4 x5, and both variables leave
// every list.
TEST(CrandelvoxReview, LevelZeroCodesLeaveTheFormula) {
    EngineDb db(6, {{1, 2, 3}, {-1, 4, 5}, {4, 5, -6}, {1, 6}, {5, 6}, {5, 3}});
    db.AddLearnedCube({3, 7, 9});
    db.SetTrue(0, 0);
    db.ch.trail.der_lit_lev_0[db.ch.trail.nb_der_lit_lev_0++] = 0;
    db.SetTrue(11, 0); // x6 true, as (x1 x6) forces
    db.ch.trail.der_lit_lev_0[db.ch.trail.nb_der_lit_lev_0++] = 11;
    PrepareReview(db);
    base_reviewBO85_opt1(&db.ch);

    ASSERT_EQ(db.ch.nb_cub, 4);
    EXPECT_EQ(db.CubeCodes(1), (Codes{2, 4}));
    EXPECT_EQ(db.CubeCodes(2), (Codes{6, 8}));
    EXPECT_EQ(db.CubeCodes(3), (Codes{3, 7, 9}));
    EXPECT_EQ(db.ch.border_input_cub, 3);
    EXPECT_EQ(db.ch.trail.nb_der_lit_lev_0, 0);
    EXPECT_EQ(db.ch.codes.lit_ind[0], 0);
    for (int32_t l : {0, 1, 10, 11})
        EXPECT_EQ(db.ch.guards.guard_in_end[l], db.ch.guards.guard_in_begin[l] - 1) << l;
    ExpectGuardsMatchStore(db);
    // Two-literal lists: those of fixed codes are empty, entries that are no longer free are gone.
    for (int32_t l : {0, 10})
        EXPECT_EQ(db.ch.twos.two_in_field[db.ch.twos.two_in_begin[l]], NONE) << l;
    EXPECT_EQ(db.ch.twos.two_in_field[db.ch.twos.two_in_begin[8]], 5); // x3 is still free
    EXPECT_EQ(db.ch.twos.two_in_field[db.ch.twos.two_in_begin[8] + 1], NONE);
}

TEST(CrandelvoxReview, FullCubeAtLevelZeroProvesTautology) {
    EngineDb db(5, {{1, 2, 3}, {3, 4, 5}});
    db.AddLearnedCube({6, 8, 1});
    for (int32_t code : {0, 2, 4}) {
        db.SetTrue(code, 0);
        db.ch.trail.der_lit_lev_0[db.ch.trail.nb_der_lit_lev_0++] = code;
    }
    PrepareReview(db);
    base_reviewBO85_opt1(&db.ch);
    EXPECT_EQ(db.ch.result, 1);
    EXPECT_EQ(db.ch.nb_cub_reviewed, db.ch.nb_cub);
}

// When a list cannot grow, the review adds no more guards and writes nothing
// past any list, but leaves a complete store that the driver's rebuild can
// guard again.
TEST(CrandelvoxReview, ArenaExhaustedLeavesConsistentStore) {
    EngineDb db(12, {{1, 2, 3}});
    db.AddLearnedCube({6, 8, 10});
    db.AddLearnedCube({6, 12, 14});
    db.AddLearnedCube({16, 18, 20});
    // Code 6 gets one slot only and the re-laid arena has no room to grow it.
    db.ch.guards.guard_in_end[6] = db.ch.guards.guard_in_begin[6];
    int32_t room = 0;
    for (int32_t l = 0; l < db.ch.nb_lit; ++l)
        room += db.ch.guards.guard_in_end[l] - db.ch.guards.guard_in_begin[l] + 1;
    db.ch.guards.pnt_guard_in_field_end = room + 1;
    PrepareReview(db);
    base_reviewBO83_opt2(&db.ch);

    EXPECT_EQ(db.ch.run.no_memory, 1);
    ASSERT_EQ(db.ch.nb_cub, 5);
    EXPECT_EQ(db.CubeCodes(2), (Codes{6, 8, 10}));
    EXPECT_EQ(db.CubeCodes(4), (Codes{16, 18, 20}));
    for (int32_t l = 0; l < db.ch.nb_lit; ++l)
        EXPECT_LE(db.ch.guards.guard_in_current[l], db.ch.guards.guard_in_end[l]) << l;
    EXPECT_LE(db.ch.guards.pnt_guard_in_field_current, db.ch.guards.pnt_guard_in_field_end);

    reset_db_O83(1000, &db.ch);
    ExpectGuardsMatchStore(db);
}

} // namespace
