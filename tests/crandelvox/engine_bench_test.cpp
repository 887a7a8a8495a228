// Whole runs of the program over benchmark instances with a known answer,
// under each of the five strategies: the verdict must match the manifest,
// and every printed model must satisfy every clause of the input file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_crandelvox.h"

#if defined(__SANITIZE_ADDRESS__)
#define CRANDELVOX_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CRANDELVOX_SANITIZED 1
#endif
#endif
#ifndef CRANDELVOX_SANITIZED
#define CRANDELVOX_SANITIZED 0
#endif

namespace {

struct Instance {
    const char *name;
    bool static_too; // strategy 2 (index order) also finishes quickly
    bool sanitized;  // small enough for the sanitizer build
};

// Instances every strategy decides within about a second in a release build.
const Instance kInstances[] = {
    {"beijing__2bitcomp_5", true, true},
    {"beijing__2bitmax_6", true, true},
    {"dimacs-quinn__quinn", true, true},
    {"misc__example1040_var_3668_cla", false, false},
    {"misc__unsat", true, true},
    {"random-3sat-limo__3-sat_var_100_cla_552_is-unsat_case_3", true, true},
    {"random-3sat-limo__3-sat_var_100_cla_558_is-sat_case_11", true, true},
    {"random-3sat-limo__3-sat_var_100_cla_558_is-sat_case_12", true, true},
    {"random-3sat-limo__3-sat_var_100_cla_558_is-unsat_case_1", true, true},
    {"random-3sat-limo__3-sat_var_100_cla_558_is-unsat_case_14", true, true},
    {"random-3sat-limo__3-sat_var_100_cla_558_is-unsat_case_2", true, true},
    {"random-3sat-limo__3-sat_var_100_cla_558_is-unsat_case_4", true, true},
    {"random-3sat-limo__3-sat_var_100_cla_558_is-unsat_case_8", true, true},
    {"random-3sat-limo__3-sat_var_10_cla_70_is-unsat_case_3", true, true},
    {"random-3sat-limo__3-sat_var_150_cla_834_is-sat_case_10", true, true},
    {"random-3sat-limo__3-sat_var_150_cla_834_is-unsat_case_0", false, false},
    {"random-3sat-limo__3-sat_var_150_cla_834_is-unsat_case_11", false, false},
    {"random-3sat-limo__3-sat_var_150_cla_834_is-unsat_case_14", false, false},
    {"random-3sat-limo__3-sat_var_150_cla_834_is-unsat_case_19", true, false},
    {"random-3sat-limo__3-sat_var_150_cla_834_is-unsat_case_4", false, false},
    {"random-3sat-limo__3-sat_var_150_cla_834_is-unsat_case_7", false, false},
    {"random-3sat-limo__3-sat_var_200_cla_1096_is-sat_case_2", false, false},
    {"random-3sat-limo__3-sat_var_200_cla_1096_is-unsat_case_0", false, false},
    {"random-3sat-limo__3-sat_var_200_cla_1096_is-unsat_case_11", false, false},
    {"random-3sat-limo__3-sat_var_200_cla_1096_is-unsat_case_13", false, false},
    {"random-3sat-limo__3-sat_var_200_cla_1096_is-unsat_case_5", false, false},
    {"random-3sat-limo__3-sat_var_20_cla_120_is-unsat_case_0", true, true},
    {"random-3sat-limo__3-sat_var_35_cla_202_is-unsat_case_0", true, true},
    {"random-3sat-limo__3-sat_var_40_cla_230_is-unsat_case_0", true, true},
    {"random-3sat-limo__3-sat_var_45_cla_258_is-unsat_case_0", true, true},
    {"random-3sat-limo__3-sat_var_50_cla_280_is-unsat_case_5", true, true},
    {"random-3sat-limo__3-sat_var_5_cla_44_is-unsat_case_1", true, true},
    {"random-3sat-limo__3-sat_var_65_cla_366_is-unsat_case_0", true, true},
    {"random-3sat-limo__3-sat_var_70_cla_388_is-unsat_case_2", true, true},
    {"random-3sat-limo__3-sat_var_70_cla_388_is-unsat_case_5", true, true},
    {"random-3sat-limo__3-sat_var_80_cla_446_is-unsat_case_3", true, true},
    {"random-3sat-limo__3-sat_var_95_cla_532_is-sat_case_1", true, true},
    {"random-3sat-limo__3-sat_var_95_cla_532_is-sat_case_5", true, true},
    {"random-3sat-limo__3-sat_var_95_cla_532_is-unsat_case_2", true, true},
    {"random-5sat-limo__5-sat_var_10_cla_494_is-unsat_case_0", true, true},
    {"random-5sat-limo__5-sat_var_15_cla_714_is-unsat_case_2", true, true},
    {"random-5sat-limo__5-sat_var_15_cla_714_is-unsat_case_3", true, true},
    {"random-5sat-limo__5-sat_var_20_cla_908_is-unsat_case_2", true, true},
    {"random-5sat-limo__5-sat_var_25_cla_1112_is-unsat_case_0", true, false},
    {"random-5sat-limo__5-sat_var_25_cla_1112_is-unsat_case_2", true, true},
    {"random-5sat-limo__5-sat_var_5_cla_290_is-sat_case_2", true, true},
    {"random-5sat-limo__5-sat_var_5_cla_290_is-sat_case_5", true, true},
    {"satlib-aim-transformed__aim-100-1_6-no-1_3sat", true, true},
    {"satlib-aim-transformed__aim-50-1_6-yes1-4_3sat", true, true},
    {"satlib-ais__ais6", true, true},
    {"satlib-ais__ais8", true, true},
    {"satlib-bf-transformed__bf0432-007_4", false, false},
    {"satlib-bf-transformed__bf0432-007_double", false, false},
    {"satlib-bf__bf0432-007", false, false},
    {"satlib-blocksworld__anomaly", true, true},
    {"satlib-blocksworld__medium", true, true},
    {"satlib-dubois-transformed__dubois21_3sat", true, true},
    {"satlib-dubois__dubois20", true, true},
    {"satlib-flat__flat30-11", true, true},
    {"satlib-flat__flat30-15", true, true},
    {"satlib-flat__flat30-9", true, true},
    {"satlib-flat__flat50-12", true, true},
    {"satlib-flat__flat75-8", true, true},
    {"satlib-flat__flat75-9", true, false},
    {"satlib-ii__ii8a1", true, true},
    {"satlib-ii__ii8a2", true, true},
    {"satlib-parity__par8-1-c", true, true},
    {"satlib-parity__par8-2-c", true, true},
    {"satlib-parity__par8-4-", true, true},
    {"satlib-parity__par8-5-c", true, true},
    {"satlib-pigeonhole__hole6", true, true},
    {"satlib-uf-dup__uf50-01", true, true},
    {"satlib-uf-dup__uf75-01", true, true},
    {"satlib-uf-dup__uuf50-01", true, true},
    {"satlib-uf-dup__uuf50-02", true, true},
    {"struct-bmccounter-6-062", true, false},
    {"struct-bmccounter-6-063", true, true},
    {"struct-color-080-300-4", true, false},
    {"struct-color-100-230-3", true, true},
    {"struct-factor-20-semiprime", false, false},
    {"sudoku__sudoku", true, true},
    {"sudoku__sudoku16", true, false},
    {"uf-tiny__uf10", true, true},
    {"uf-tiny__uf12", true, true},
    {"uf100__uf100-059", true, true},
    {"uf100__uf100-08", true, false},
    {"uf125__uf125-029", true, false},
    {"uf125__uf125-038", true, true},
    {"uf150__uf150-045", true, false},
    {"uf150__uf150-053", true, false},
    {"uf175__uf175-028", true, false},
    {"uf175__uf175-054", true, false},
    {"uf200__uf200-01", true, false},
    {"uf200__uf200-078", true, false},
    {"uf20__uf20-014", true, true},
    {"uf20__uf20-093", true, true},
    {"uf225__uf225-086", true, false},
    {"uf250__uf250-046", true, false},
    {"uf50__uf50-052", true, true},
    {"uf50__uf50-063", true, true},
    {"uf75__uf75-031", true, true},
    {"uf75__uf75-039", true, true},
    {"zebra-transformed__zebra_v155_c1135_3sat", true, true},
    {"zebra__zebra", true, true},
};

std::map<std::string, std::string> ExpectedAnswers() {
    std::map<std::string, std::string> expected;
    std::ifstream in(std::string(BENCH_DIR) + "/manifest.tsv");
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string field; std::getline(s, field, '\t');)
            f.push_back(field);
        if (f.size() > 6) expected[f[0]] = f[6];
    }
    return expected;
}

// The clauses as announced on the problem line; whatever follows them is not
// part of the formula.
std::vector<std::vector<int>> ReadClauses(const std::string &path) {
    std::ifstream in(path);
    std::vector<std::vector<int>> clauses;
    std::vector<int> clause;
    long announced = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == 'c') continue;
        std::istringstream s(line);
        if (line[0] == 'p') {
            std::string p, cnf;
            long vars;
            s >> p >> cnf >> vars >> announced;
            continue;
        }
        for (int lit; s >> lit;) {
            if (lit != 0) {
                clause.push_back(lit);
            } else {
                clauses.push_back(clause);
                clause.clear();
                if (static_cast<long>(clauses.size()) == announced) return clauses;
            }
        }
    }
    return clauses;
}

// Literals of the "solution = " line; variables left out are free and
// satisfy nothing.
std::set<int> ModelOf(const std::string &out) {
    std::set<int> model;
    const size_t at = out.find("solution = ");
    if (at == std::string::npos) return model;
    std::istringstream s(out.substr(at + 11, out.find('\n', at) - at - 11));
    for (int lit; s >> lit;)
        model.insert(lit);
    return model;
}

class CrandelvoxBench : public testing::TestWithParam<int> {};

TEST_P(CrandelvoxBench, VerdictsAndModelsAreRight) {
    const int strategy = GetParam();
    const auto expected = ExpectedAnswers();
    int runs = 0;
    for (const Instance &inst : kInstances) {
        if (CRANDELVOX_SANITIZED && !inst.sanitized) continue;
        if (strategy == 2 && !inst.static_too) continue;
        const std::string file = std::string(inst.name) + ".cnf";
        SCOPED_TRACE(file);
        const auto answer = expected.find(file);
        ASSERT_NE(answer, expected.end());
        const std::string path = std::string(BENCH_DIR) + "/" + file;
        const CrandelvoxRun r = RunCrandelvox({path, "s", std::to_string(strategy)});
        ++runs;
        if (answer->second == "UNSAT") {
            EXPECT_EQ(r.status, 20);
            EXPECT_NE(r.out.find("\n\nUNSATISFIABLE"), std::string::npos);
            continue;
        }
        ASSERT_EQ(answer->second, "SAT");
        EXPECT_EQ(r.status, 10);
        EXPECT_NE(r.out.find("\n\nSatisfiable"), std::string::npos);
        EXPECT_EQ(r.out.find("verification failure"), std::string::npos);
        const std::set<int> model = ModelOf(r.out);
        ASSERT_FALSE(model.empty());
        int unsatisfied = 0;
        for (const auto &clause : ReadClauses(path)) {
            bool sat = false;
            for (int lit : clause)
                sat = sat || model.count(lit) > 0;
            unsatisfied += !sat;
        }
        EXPECT_EQ(unsatisfied, 0);
    }
    EXPECT_GT(runs, 0);
}

INSTANTIATE_TEST_SUITE_P(Strategies, CrandelvoxBench, testing::Range(0, 5));

} // namespace
