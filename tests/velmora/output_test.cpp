// Status line, model lines and statistics, captured from standard output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output.h"

namespace {

// A context whose variables 1..n are assigned by `value` (0 leaves one unassigned).
struct ModelFixture {
    Cnf cnf{};
    std::vector<Var> vars;
    std::vector<IvsEntry> entries;
    Ivs ivs{};
    ModelFixture(int32_t n, int (*value)(int32_t)) : vars(size_t(n) + 1), entries(size_t(n) + 1) {
        cnf.varsNum = uint32_t(n);
        cnf.vars = vars.data();
        ivs.entries = entries.data();
        cnf.ivs = &ivs;
        for (int32_t v = 1; v <= n; v++) {
            int s = value(v);
            if (s == 0) continue;
            entries[v].lit = s > 0 ? v : -v;
            vars[v].ivsSlot = v + 1;
        }
    }
};

// The model lines up to lastVar (by default the context's own variables).
std::string Model(const Cnf* cnf, uint32_t lastVar = 0) {
    testing::internal::CaptureStdout();
    ModelPrint(cnf, lastVar ? lastVar : cnf->varsNum);
    return testing::internal::GetCapturedStdout();
}

TEST(Output, StatusLineAndExitStatus) {
    struct Case {
        int result;
        const char* line;
        int status;
    };
    const Case cases[] = {{1, "s SATISFIABLE\n", 10},
                          {2, "s UNSATISFIABLE\n", 20},
                          {0, "s UNKNOWN\n", 0},
                          {3, "s UNKNOWN\n", 0}};
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        int status = PrintStatusLine(c.result);
        fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        EXPECT_EQ(status, c.status);
    }
}

TEST(Output, ModelLinesOfTwenty) {
    auto alternate = [](int32_t v) { return v % 2 ? 1 : -1; };
    ModelFixture f25(25, alternate);
    EXPECT_EQ(Model(&f25.cnf),
              "v 1 -2 3 -4 5 -6 7 -8 9 -10 11 -12 13 -14 15 -16 17 -18 19 -20 \n"
              "v 21 -22 23 -24 25 0\n");
    ModelFixture f20(20, [](int32_t) { return 1; });
    EXPECT_EQ(Model(&f20.cnf),
              "v 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 \nv 0\n");
    ModelFixture f0(0, alternate);
    EXPECT_EQ(Model(&f0.cnf), "v 0\n");
    // An unassigned variable is left out but still counts towards the break.
    ModelFixture gap(21, [](int32_t v) { return v == 20 || v == 2 ? 0 : -1; });
    EXPECT_EQ(Model(&gap.cnf),
              "v -1 -3 -4 -5 -6 -7 -8 -9 -10 -11 -12 -13 -14 -15 -16 -17 -18 -19 \nv -21 0\n");
}

// Declared variables above the largest one in a clause are in no clause:
// listed as false, on the same lines of twenty.
TEST(Output, ModelListsDeclaredVariablesAboveTheUsedOnes) {
    ModelFixture f3(3, [](int32_t v) { return v == 2 ? 1 : -1; });
    EXPECT_EQ(Model(&f3.cnf, 22),
              "v -1 2 -3 -4 -5 -6 -7 -8 -9 -10 -11 -12 -13 -14 -15 -16 -17 -18 -19 -20 \n"
              "v -21 -22 0\n");
    ModelFixture none(0, [](int32_t) { return 1; });
    EXPECT_EQ(Model(&none.cnf, 5), "v -1 -2 -3 -4 -5 0\n");
}

// Every declared variable is listed while the unused ones cost little: at
// most 2^20 of them, or no more than the used ones.
TEST(Output, ModelLastVar) {
    struct Case {
        uint32_t used, declared, last;
    };
    const Case cases[] = {
        {7, 7, 7},
        {0, 5, 5},
        {3, 3 + (1u << 20), 3 + (1u << 20)},
        {3, 4 + (1u << 20), 3},
        {0, 2000000000, 0},
        {3000000, 5000000, 5000000},
        {3000000, 6000001, 3000000},
        {2000000000, 2147483647, 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModelLastVar(c.used, c.declared), c.last) << c.used << " of " << c.declared;
}

TEST(Output, StatisticsLines) {
    Cnf cnf{};
    cnf.nodesNum = 5000000000ull; // past 2^32: printed as it is
    cnf.d2ConfsChk = 3;
    cnf.d2ConfsNotChk = 4;
    cnf.d2ConfsChkMinImplLvl = 0xFFFFFFFF;
    cnf.restartsNum = 6;
    cnf.restartsClsAddNum = 7;
    cnf.d1MinDept = 0xFFFFFFFF;
    testing::internal::CaptureStdout();
    PrintStatistics(&cnf, 1.25);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "c Time=1.25000; Nodes=5000000000; D2ConfsChk=3; D2ConfsNotChk=4\n"
              "c D2ConfsChkMinImplLvl=4294967295; RestartsNum=6; RestartsClsAddNum=7; "
              "D1MinDept=4294967295\n");
}

} // namespace
