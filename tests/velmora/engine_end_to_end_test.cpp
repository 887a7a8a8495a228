// Every option that changes the search, one at a time, over the generated
// test formulas with a known answer: each verdict must match it and each model
// must satisfy the formula as written. A run stopped by its processor-time
// limit answers "s UNKNOWN", which is accepted; only wrong answers fail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "answer_check.h"
#include "cnf_formula.h"
#include "run_velmora.h"
#include "testset.h"

namespace {

constexpr const char *kCutOffSeconds = "5";

class EngineEndToEnd : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(EngineEndToEnd, VerdictsMatchKnownAnswersAndModelsSatisfyInput) {
    const std::vector<ManifestEntry> instances = KnownAnswerTestSet();
    ASSERT_GE(instances.size(), 20u) << "generated test set missing in " << TESTSET_DIR;
    int answered = 0;
    for (const ManifestEntry &inst : instances) {
        const std::string path = TestSetPath(inst);
        CnfFormula f;
        std::string error;
        ASSERT_TRUE(read_cnf_file(path.c_str(), &f, &error)) << inst.file << ": " << error;
        std::vector<std::string> args{path, "-cutOff", kCutOffSeconds};
        args.insert(args.end(), GetParam().begin(), GetParam().end());
        VelmoraRun r = RunVelmora(args);
        CheckResult c = check_answer(f, OutputFormat::Velmora, r.out, r.status, inst.expected);
        EXPECT_TRUE(c.consistent) << inst.file << ": " << c.problem;
        answered += c.verdict != Verdict::Unknown;
    }
    // Most instances are answered, so the checks above are not vacuous.
    EXPECT_GE(answered * 10, int(instances.size()) * 9);
}

// Ten pigeons in nine holes: far more search than the limits below allow.
std::string WritePigeonhole() {
    const int pigeons = 10, holes = 9;
    auto var = [&](int p, int h) { return p * holes + h + 1; };
    std::ostringstream body;
    int clauses = 0;
    for (int p = 0; p < pigeons; ++p, ++clauses) {
        for (int h = 0; h < holes; ++h)
            body << var(p, h) << ' ';
        body << "0\n";
    }
    for (int h = 0; h < holes; ++h)
        for (int p = 0; p < pigeons; ++p)
            for (int q = p + 1; q < pigeons; ++q, ++clauses)
                body << -var(p, h) << ' ' << -var(q, h) << " 0\n";
    std::string path =
        ::testing::TempDir() + "velmora_pigeonhole_10_9_" + std::to_string(getpid()) + ".cnf";
    std::ofstream(path) << "p cnf " << pigeons * holes << ' ' << clauses << '\n' << body.str();
    return path;
}

// The limit stops the search with "s UNKNOWN" and exit status 0, and never
// before the processor time used passes it: the reported time is at least
// the limit.
TEST(EngineTimeLimit, StopsTheSearchOnlyOncePassed) {
    const std::string path = WritePigeonhole();
    for (const char *limit : {"0", "1"}) {
        VelmoraRun r = RunVelmora({path, "-cutOff", limit});
        EXPECT_EQ(r.status, 0) << limit;
        std::vector<std::string> lines = SplitLines(r.out);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "s UNKNOWN"), lines.end()) << r.out;
        const size_t at = r.out.find("c Time=");
        ASSERT_NE(at, std::string::npos) << r.out;
        EXPECT_GE(std::stod(r.out.substr(at + 7)), std::stod(limit)) << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Options, EngineEndToEnd,
    ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"-ifPrepush", "1"},
                      std::vector<std::string>{"-ifAdd1UipClause", "2"},
                      std::vector<std::string>{"-ifAdd1UipClause", "0"},
                      std::vector<std::string>{"-ifSortInImply", "1"},
                      std::vector<std::string>{"-ifAddClsAftConfChk", "1"},
                      std::vector<std::string>{"-restartsStrategy", "0"},
                      std::vector<std::string>{"-restartsStrategy", "2"},
                      std::vector<std::string>{"-restartsStrategy", "3"},
                      std::vector<std::string>{"-restartsStrategy", "4"},
                      std::vector<std::string>{"-restartsStrategy", "5"},
                      std::vector<std::string>{"-restartsStrategy", "6"},
                      std::vector<std::string>{"-restartDelayTimes", "1"},
                      // Frequent restarts and replays on these small instances.
                      std::vector<std::string>{"-restartAft", "5", "-notCheckConfsFrom", "5"},
                      // Replays after every flip, clauses recorded after them.
                      std::vector<std::string>{"-notCheckConfsFrom", "1e9", "-ifAddClsAftConfChk",
                                               "1"},
                      std::vector<std::string>{"-notCheckConfsFrom", "1e9", "-ifAddClsAftConfChk",
                                               "1", "-ifPrepush", "1", "-ifAdd1UipClause", "2"}));

} // namespace
