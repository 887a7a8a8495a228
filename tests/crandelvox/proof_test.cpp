// DRAT proofs of crandelvox's unsatisfiable answers, checked by the project's
// own proof checker (every lemma, forward) under every strategy, in text and
// in binary, on the fixtures and on generated formulas.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cnf_formula.h"
#include "drat_check.h"
#include "formula_gen.h"
#include "run_crandelvox.h"

namespace {

std::string ProofPath() {
    return testing::TempDir() + "crandelvox_proof_" + std::to_string(getpid()) + ".drat";
}

// Solves `cnf` with the strategy and a proof; when the answer is
// unsatisfiable the proof must check. Returns the exit status.
int SolveAndCheckProof(const std::string &cnf, const CnfFormula &formula, int strategy, bool binary,
                       const std::vector<std::string> &more = {}) {
    const std::string proof = ProofPath();
    std::vector<std::string> args{cnf, "s", std::to_string(strategy), "p", proof};
    if (binary) args.insert(args.end(), {"f", "1"});
    args.insert(args.end(), more.begin(), more.end());
    CrandelvoxRun r = RunCrandelvox(args);
    if (r.status == 20) {
        const std::string text = ReadWholeFile(proof);
        DratResult d = check_drat(formula, text, DratMode::Forward);
        EXPECT_TRUE(d.verified) << d.problem << "\n" << drat_summary(d);
        EXPECT_EQ(d.binary, binary);
        EXPECT_EQ(d.unmatchedDeletions, 0);
    }
    std::remove(proof.c_str());
    return r.status;
}

TEST(CrandelvoxProof, FixturesUnderEveryStrategy) {
    const std::string dir = FIXTURES_DIR;
    const std::vector<std::string> unsat = {
        dir + "/crandelvox/empty_clause.cnf", dir + "/crandelvox/php_8_7_unsat.cnf",
        dir + "/crandelvox/php_9_8_unsat.cnf", dir + "/tools/unsat.cnf",
        dir + "/../../examples/php_4_3_unsat.cnf"};
    for (const std::string &path : unsat) {
        CnfFormula formula;
        std::string error;
        ASSERT_TRUE(read_cnf_file(path.c_str(), &formula, &error)) << path << ": " << error;
        for (int strategy = 0; strategy <= 4; ++strategy) {
            SCOPED_TRACE(path + " s " + std::to_string(strategy));
            EXPECT_EQ(SolveAndCheckProof(path, formula, strategy, strategy % 2 == 1), 20);
        }
    }
}

// Formulas of 40 to 200 variables reach reviews with level-0 codes, shortened
// and deleted cubes; a backtrack limit keeps the slow ones short.
TEST(CrandelvoxProof, GeneratedFormulasUnderEveryStrategy) {
    const std::string cnf =
        testing::TempDir() + "crandelvox_proof_" + std::to_string(getpid()) + ".cnf";
    int checked = 0;
    for (uint64_t seed = 0; seed < 30; ++seed) {
        GeneratedCnf g = generate_cnf(seed, true);
        std::ofstream(cnf) << g.text;
        for (int strategy = 0; strategy <= 4; ++strategy) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " s " + std::to_string(strategy));
            checked += SolveAndCheckProof(cnf, g.formula, strategy, (seed + strategy) % 2 == 1,
                                          {"b", "20000"}) == 20;
        }
    }
    std::remove(cnf.c_str());
    EXPECT_GE(checked, 20);
}

TEST(CrandelvoxProof, ReportLineAndUnwritableFile) {
    const std::string unsat = CrandelvoxFixture("php_8_7_unsat.cnf");
    const std::string proof = ProofPath();
    CrandelvoxRun native = RunCrandelvox({unsat, "p", proof});
    EXPECT_EQ(native.status, 20);
    EXPECT_NE(native.out.find("\nproof         = " + proof + " (text DRAT)\n\nUNSATISFIABLE"),
              std::string::npos);
    CrandelvoxRun quiet = RunCrandelvox({unsat, "p", proof, "o", "2", "f", "1"});
    EXPECT_EQ(quiet.out, "s UNSATISFIABLE\n");
    CrandelvoxRun stats = RunCrandelvox({unsat, "p", proof, "o", "3", "f", "1"});
    EXPECT_NE(stats.out.find("\nc proof         = " + proof + " (binary DRAT)\ns UNSATISFIABLE\n"),
              std::string::npos);
    std::remove(proof.c_str());

    CrandelvoxRun bad = RunCrandelvox({unsat, "p", "/nonexistent-dir/proof.drat"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(
        bad.err.rfind("crandelvox: cannot open the proof file /nonexistent-dir/proof.drat: ", 0),
        0u);
}

// A full disk: the verdict is printed, the failure named, and the status is 1.
TEST(CrandelvoxProof, WriteErrorIsAnError) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP();
    CrandelvoxRun r = RunCrandelvox({CrandelvoxFixture("php_9_8_unsat.cnf"), "p", "/dev/full"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("UNSATISFIABLE"), std::string::npos);
    EXPECT_EQ(r.err.rfind("crandelvox: cannot write the proof file /dev/full: ", 0), 0u) << r.err;
}

} // namespace
