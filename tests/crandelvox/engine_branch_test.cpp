// Decision choice under the five strategies: the cube-directed choices and
// their fall-back, the choice stack, polarity rules and the model report.
#include <gtest/gtest.h>

#include <vector>

#include "engine_fixture.h"

namespace {

using Codes = std::vector<int32_t>;

int32_t Decision(EngineDb &db) {
    db.ch.cur_lev = 1;
    EXPECT_EQ(is_branch_litO85(&db.ch), 1);
    return db.ch.trail.left_choi_lit[1];
}

TEST(CrandelvoxBranch, NoFreeVariableReportsTheModel) {
    for (int32_t strategy = 0; strategy <= 4; ++strategy) {
        SCOPED_TRACE(strategy);
        EngineDb db(3, {{1, 2, 3}}, strategy);
        db.SetTrue(0, 1); // x1 false
        db.SetTrue(3, 1); // x2 true
        db.SetTrue(4, 1); // x3 false
        db.ch.cur_lev = 2;
        EXPECT_EQ(is_branch_litO85(&db.ch), 0);
        EXPECT_EQ(db.ch.result, 0);
        EXPECT_EQ(db.ch.back_lev, -1);
        EXPECT_EQ((Codes{db.ch.codes.var_activity[0], db.ch.codes.var_activity[1], db.ch.codes.var_activity[2]}), (Codes{1, 0, 1}));
    }
}

TEST(CrandelvoxBranch, StaticChoiceTakesLowestFreeVariable) {
    EngineDb db(4, {{1, 2, 3}}, 2);
    db.SetTrue(1, 1);
    db.SetTrue(2, 1);
    EXPECT_EQ(Decision(db), 4);
    // An unwind that frees variable 0 sends the scan back to the first variable.
    db.SetTrue(4, 1);
    db.ch.codes.lit_ind[1] = -2;
    reset_choices(&db.ch);
    EXPECT_EQ(Decision(db), 0);
}

// With no learned cube yet, the cube-directed strategies choose as strategy 3
// does. With all activities 0 that is the last free variable, and equal
// look-ahead weights give the odd code under an odd stamp.
TEST(CrandelvoxBranch, FallBackAndStampParityTieBreak) {
    for (int32_t strategy : {0, 1, 3, 4}) {
        for (int32_t stamp : {3, 4}) {
            SCOPED_TRACE(testing::Message() << "strategy " << strategy << " stamp " << stamp);
            EngineDb db(3, {{1, 2, 3}}, strategy);
            db.ch.codes.keyac = stamp;
            EXPECT_EQ(Decision(db), stamp == 3 ? 5 : 4);
            EXPECT_EQ(db.ch.choice.nb_choice_two, 1);
            EXPECT_EQ(db.ch.choice.nb_choice_st, 0);
        }
    }
}

// Strategy 4 branches on the most active open code of the newest live learned
// cube, on its complement when that code was in more learned cubes.
TEST(CrandelvoxBranch, LearnedCubePolarityByLiteralActivity) {
    struct Case {
        int32_t code_act, compl_act, expected;
    };
    for (const Case &t : {Case{3, 2, 3}, Case{2, 2, 2}}) {
        SCOPED_TRACE(t.code_act);
        EngineDb db(4, {{1, 2, 3}}, 4);
        db.AddLearnedCube({0, 2, 4});
        db.ch.codes.var_activity[1] = 5;
        db.ch.codes.lit_activity[2] = t.code_act;
        db.ch.codes.lit_activity[3] = t.compl_act;
        EXPECT_EQ(Decision(db), t.expected);
        EXPECT_EQ(db.ch.choice.nb_choice_st, 1);
    }
}

// A dead learned cube is passed over by strategies 0 and 4 (which then fall
// back), but still offers its free codes to strategy 1, which decides the
// best-weighted code itself.
TEST(CrandelvoxBranch, DeadLearnedCubeServesOnlyStrategyOne) {
    for (int32_t strategy : {0, 1, 4}) {
        SCOPED_TRACE(strategy);
        EngineDb db(4, {{1, 2, 3}}, strategy);
        db.AddLearnedCube({0, 2, 4});
        db.SetTrue(1, 1); // the cube is dead; codes 2 and 4 stay free
        db.ch.codes.var_activity[2] = 7;
        db.ch.codes.lit_activity[4] = 9;
        const int32_t d = Decision(db);
        if (strategy == 1) {
            EXPECT_EQ(d, 4);
            EXPECT_EQ(db.ch.choice.nb_choice_st, 1);
        } else {
            EXPECT_EQ(db.ch.choice.nb_choice_two, 1);
            EXPECT_LT(db.ch.last_cub, db.ch.border_input_cub);
        }
    }
}

// Strategy 0 takes, among equally scored cubes, the one of larger generation,
// and the newest one when generations are equal too.
TEST(CrandelvoxBranch, EqualScoresPreferDeeperThenNewerCube) {
    for (int32_t older_gen : {3, 1}) {
        SCOPED_TRACE(older_gen);
        EngineDb db(6, {{1, 2, 3}}, 0);
        const int32_t older = db.AddLearnedCube({0, 2, 4});
        db.AddLearnedCube({6, 8, 10});
        db.ch.cubes.cub_gen[older] = older_gen;
        db.ch.codes.var_activity[0] = 2;
        db.ch.codes.var_activity[3] = 1;
        EXPECT_EQ(Decision(db), older_gen > 1 ? 0 : 6);
        EXPECT_EQ(db.ch.choice.ncl_br, older_gen > 1 ? older : older + 1);
    }
}

// 40 free variables, activity falling with the index, on a stack of 32: it
// fills, is sorted and cut to 17, then only variables beating the ninth entry
// get in; the final stack holds the 17 most active.
TEST(CrandelvoxBranch, ChoiceStackKeepsMostActiveVariables) {
    EngineDb db(40, {{1, 2, 3}}, 3);
    ASSERT_EQ(db.ch.choice.size_choi_stack, 32);
    for (int32_t v = 0; v < 40; ++v)
        db.ch.codes.var_activity[v] = 40 - v;
    db.ch.max_var_act = 40;
    const int32_t first = Decision(db);
    EXPECT_EQ(first >> 1, 0);
    ASSERT_EQ(db.ch.choice.pnt_var_choi_stack, 16);
    for (int32_t i = 0; i <= 16; ++i)
        EXPECT_EQ(db.ch.choice.var_choi_stack[i], 2 * i + 1) << i;

    // Without an unwind the next choice is offered from the stack.
    db.SetTrue(first, 1);
    db.SetTrue(3, 1); // variable 1 is taken already: passed over
    db.ch.cur_lev = 2;
    ASSERT_EQ(is_branch_litO85(&db.ch), 1);
    EXPECT_EQ(db.ch.trail.left_choi_lit[2] >> 1, 2);
    EXPECT_EQ(db.ch.choice.low_pnt_var_choi_stack, 3);
    EXPECT_EQ(db.ch.choice.pnt_var_choi_stack, 16);
}

TEST(CrandelvoxBranch, LookAheadWeightStopsAboveHundred) {
    EngineClauses clauses;
    for (int32_t v = 2; v <= 151; ++v)
        clauses.push_back({1, v});
    EngineDb db(151, clauses);
    EXPECT_EQ(get_lit_ves_O85(0, &db.ch), 101);
    EXPECT_EQ(get_lit_ves_O85(1, &db.ch), 0);
}

// Setting x1 false forces x2 through (x1 x2), and x2 forces x3 through
// (-x2 x3); with x5 true, (x1 x4 -x5) is nearly unit and would force x4,
// which would make the nearly unit (-x4 x6 -x5) count as well.
TEST(CrandelvoxBranch, LookAheadWeightCountsWhatSettingForces) {
    EngineDb db(6, {{1, 2}, {-2, 3}, {1, 4, -5}, {-4, 6, -5}});
    db.SetTrue(9, 1); // x5 true
    EXPECT_EQ(get_lit_ves_O85(0, &db.ch), 4);
    db.SetTrue(11, 1); // x6 true: the second cube is no longer nearly unit
    EXPECT_EQ(get_lit_ves_O85(0, &db.ch), 3);
}

} // namespace
