// The two report endings no ordinary run reaches on a small formula: the
// search running out of room with the largest growth allowance ("resources
// have been exceeded"), and a model that fails the final check.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "report.h"
#include "verify.h"

namespace {

const RunOptions kNativeReport{}; // output form 0, no proof

// Pigeons 1..4 into holes 1..3: unsatisfiable, and the search must learn.
EngineClauses Pigeons4Holes3() {
    auto var = [](int pigeon, int hole) { return (pigeon - 1) * 3 + hole; };
    EngineClauses clauses;
    for (int i = 1; i <= 4; ++i)
        clauses.push_back({var(i, 1), var(i, 2), var(i, 3)});
    for (int h = 1; h <= 3; ++h)
        for (int i = 1; i <= 4; ++i)
            for (int k = i + 1; k <= 4; ++k)
                clauses.push_back({-var(i, h), -var(k, h)});
    return clauses;
}

TEST(CrandelvoxReportEndings, ResourcesExceeded) {
    EngineDb db(12, Pigeons4Holes3());
    // The allowance of the largest backtrack limits, and no room for a
    // single learned cube: the first conflict cube cannot be stored.
    db.ch.cubes.max_base_inc = 2600000;
    db.ch.cubes.max_nb_cub = db.ch.nb_cub + 1;
    TautBO85_rs(&db.ch);
    ASSERT_EQ(db.ch.run.no_memory, 1);
    ASSERT_EQ(db.ch.result, 2);
    testing::internal::CaptureStdout();
    int status = report_verdict(&db.ch, &kNativeReport, 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    const std::string ending = "\n\nThe instance has not been solved:"
                               "\n\n   Sorry, resources have been exceeded "
                               "   when using the specified strategy.\n\n"
                               "   If you are really interested in solving this formula\n";
    EXPECT_NE(out.find(ending), std::string::npos) << out;
    db.ch.run.no_memory = 0;
}

TEST(CrandelvoxReportEndings, VerificationFailure) {
    // Satisfiable; the search finds a model that passes the check.
    EngineDb db(3, {{1, 2, 3}, {-1, -3}, {2, -3, 1}});
    TautBO85_rs(&db.ch);
    ASSERT_EQ(db.ch.result, 0);
    ASSERT_EQ(IsCorrectO85_rs(&db.ch), 1);
    // Every variable false falsifies the first clause.
    for (int v = 0; v < 3; ++v)
        db.ch.codes.var_activity[v] = 1;
    testing::internal::CaptureStdout();
    int status = report_verdict(&db.ch, &kNativeReport, 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 10);
    const std::string ending = "\n\nSatisfiable          !!\n"
                               "\n\nverification failure: solution does not satisfy a clause"
                               "\n\nBO83_rs:solution =111\n\n";
    ASSERT_GE(out.size(), ending.size());
    EXPECT_EQ(out.substr(out.size() - ending.size()), ending);
    EXPECT_EQ(out.find("solution = "), std::string::npos);
}

} // namespace
