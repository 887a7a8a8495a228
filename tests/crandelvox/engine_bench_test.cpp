// Whole runs of the program over the generated test formulas with a known
// answer, under each of the five strategies: the verdict must match, and
// every printed model must satisfy every clause of the input file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer_check.h"
#include "cnf_formula.h"
#include "run_crandelvox.h"
#include "testset.h"

namespace {

class CrandelvoxBench : public testing::TestWithParam<int> {};

TEST_P(CrandelvoxBench, VerdictsAndModelsAreRight) {
    const int strategy = GetParam();
    const std::vector<ManifestEntry> instances = KnownAnswerTestSet();
    ASSERT_GE(instances.size(), 20u) << "generated test set missing in " << TESTSET_DIR;
    for (const ManifestEntry &inst : instances) {
        // The static index order needs time exponential in the width of an
        // adder miter: 32 bits take it minutes.
        if (strategy == 2 && inst.family == "addmiter" && inst.vars > 200) continue;
        SCOPED_TRACE(inst.file);
        const std::string path = TestSetPath(inst);
        CnfFormula f;
        std::string error;
        ASSERT_TRUE(read_cnf_file(path.c_str(), &f, &error)) << error;
        const CrandelvoxRun r = RunCrandelvox({path, "s", std::to_string(strategy)});
        const CheckResult c = check_answer(f, OutputFormat::Crandelvox, r.out, r.status, inst.expected);
        EXPECT_TRUE(c.consistent) << c.problem;
        EXPECT_EQ(c.verdict, inst.expected) << r.out.substr(0, 300);
    }
}

INSTANTIATE_TEST_SUITE_P(Strategies, CrandelvoxBench, testing::Range(0, 5));

} // namespace
