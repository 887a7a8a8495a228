// Proofs of UNSATISFIABLE answers: every addition must follow from the
// formula and the earlier additions by unit propagation (the project's checker
// in forward mode checks each one), and the proof must end in a conflict.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "answer_check.h"
#include "cnf_formula.h"
#include "drat_check.h"
#include "run_velmora.h"

namespace {

// Binary mode keeps the bytes of a binary proof as written. A file that cannot be opened gives an
// empty string rather than an error.
std::string ReadBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Random 3-SAT above the threshold ratio: nearly always unsatisfiable.
std::string WriteRandom3Sat(unsigned seed) {
    std::mt19937 rng(seed);
    // Gives 50 to 70 variables and five clauses for each, so 250 to 350; the threshold for random
    // 3-SAT lies near 4.27. The generator's output is fixed by the standard, so a seed names the
    // same formula on every platform.
    const int vars = 50 + int(rng() % 21), clauses = vars * 5;
    std::ostringstream text;
    text << "p cnf " << vars << ' ' << clauses << '\n';
    for (int i = 0; i < clauses; ++i) {
        std::vector<int> c;
        // Draws until three different variables are in. Both signs are looked up, so a clause can
        // neither repeat a literal nor hold its complement: with 5 and -9 in c, drawing 9 finds -9
        // and draws again.
        while (c.size() < 3) {
            int v = 1 + int(rng() % unsigned(vars));
            if (std::find(c.begin(), c.end(), v) == c.end() &&
                std::find(c.begin(), c.end(), -v) == c.end())
                c.push_back(rng() % 2 ? v : -v);
        }
        text << c[0] << ' ' << c[1] << ' ' << c[2] << " 0\n";
    }
    // The process id keeps test processes running side by side apart, the seed the formulas within
    // one process.
    std::string path = ::testing::TempDir() + "velmora_proof_r3_" + std::to_string(getpid()) + "_" +
                       std::to_string(seed) + ".cnf";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream(path) << text.str();
    return path;
}

// Seven fixtures and eight random formulas, 15 files in all. A random one may still be
// satisfiable, so callers must go by the verdict of each run.
std::vector<std::string> UnsatFormulas() {
    std::vector<std::string> files;
    for (const char *name : {"complementary_units.cnf", "empty_clause.cnf", "crlf_unsat.cnf",
                             "several_per_line_unsat.cnf", "comment_inside_clause_unsat.cnf",
                             "proof_branch_r3-150v-a.cnf", "proof_branch_r3-150v-b.cnf"})
        files.push_back(VelmoraFixture(name));
    for (unsigned seed = 1; seed <= 8; ++seed)
        files.push_back(WriteRandom3Sat(seed));
    return files;
}

// Solves file with options and a proof; for an UNSATISFIABLE answer checks
// the proof. Returns the verdict.
Verdict SolveAndCheckProof(const std::string &file, const std::vector<std::string> &options) {
    // Only the option's name is looked for, not its value, so a list that names it must also turn
    // it on.
    const bool binary = std::find(options.begin(), options.end(), "-proofBinary") != options.end();
    const std::string proofPath =
        ::testing::TempDir() + "velmora_proof_" + std::to_string(getpid()) + ".drat";
    CnfFormula f;
    std::string error;
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(read_cnf_file(file.c_str(), &f, &error)) << file << ": " << error;
    std::vector<std::string> args{file, "-proof", proofPath};
    args.insert(args.end(), options.begin(), options.end());
    VelmoraRun r = RunVelmora(args);
    CheckResult c = check_answer(f, OutputFormat::Velmora, r.out, r.status, Verdict::Unknown);
    EXPECT_TRUE(c.consistent) << file << ": " << c.problem;
    // Any other verdict leaves before the proof is read. A caller that needs the proof checked
    // must therefore compare the returned verdict with Unsat.
    if (c.verdict != Verdict::Unsat) return c.verdict;
    DratResult d = check_drat(f, ReadBytes(proofPath), DratMode::Forward);
    EXPECT_TRUE(d.verified) << file << ": " << d.problem;
    // The checker reports which format it read, which shows that the option took effect.
    EXPECT_EQ(d.binary, binary) << file;
    EXPECT_EQ(d.unmatchedDeletions, 0) << file;
    return c.verdict;
}

class ProofOfUnsat : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ProofOfUnsat, EveryUnsatAnswerHasAProofThatChecks) {
    int unsat = 0;
    for (const std::string &file : UnsatFormulas())
        if (SolveAndCheckProof(file, GetParam()) == Verdict::Unsat) ++unsat;
    // Keeps the test from passing when few or no proofs were checked: of the 15 files, at most
    // five may end with another verdict.
    EXPECT_GE(unsat, 10); // the random formulas are nearly all unsatisfiable
}

// Each inner vector is one parameter, a flat list of option names and values, so the test runs all
// files seven times; the empty list runs the defaults.
INSTANTIATE_TEST_SUITE_P(
    Options, ProofOfUnsat,
    ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"-proofBinary", "1"},
                      std::vector<std::string>{"-ifAdd1UipClause", "2"},
                      std::vector<std::string>{"-ifAdd1UipClause", "0"},
                      std::vector<std::string>{"-ifPrepush", "1", "-ifSortInImply", "1"},
                      std::vector<std::string>{"-restartsStrategy", "0", "-restartAft", "3"},
                      std::vector<std::string>{"-restartAft", "5", "-restartDelayTimes", "1"}));

// Formulas whose proofs failed once, each with the options that showed it.
TEST(Proof, RegressionCasesCheck) {
    const struct {
        const char *file;
        std::vector<std::string> options;
    } cases[] = {
        {"proof_replay_php_592.cnf",
         {"-notCheckConfsFrom", "1e9", "-ifAddClsAftConfChk", "1", "-ifAdd1UipClause", "0"}},
        {"proof_replay_php_592.cnf", {"-notCheckConfsFrom", "1e9"}},
        {"proof_mirror_order_r3-120v.cnf", {"-notCheckConfsFrom", "1e9"}},
        {"proof_branch_r3-150v-a.cnf", {"-notCheckConfsFrom", "1e9"}},
        {"proof_branch_r3-150v-b.cnf", {"-notCheckConfsFrom", "1e9"}},
        {"proof_conditional_ksat-19v.cnf",
         {"-notCheckConfsFrom", "1e9", "-ifAddClsAftConfChk", "1"}},
        {"proof_conditional_ksat-19v.cnf",
         {"-notCheckConfsFrom", "1e9", "-ifAddClsAftConfChk", "1", "-ifPrepush", "1"}},
        {"proof_conditional_r3-132v.cnf",
         {"-notCheckConfsFrom", "1e9", "-ifAddClsAftConfChk", "1", "-ifAdd1UipClause", "0"}},
        {"proof_deleted_replays_addmiter22.cnf", {}},
        {"proof_first_literal_replay_addmiter17.cnf", {}},
    };
    // Requiring Unsat matters here, since any other answer would skip the proof check and hide the
    // regression.
    for (const auto &c : cases)
        EXPECT_EQ(SolveAndCheckProof(VelmoraFixture(c.file), c.options), Verdict::Unsat) << c.file;
}

// The proof option adds one comment line naming the file; every other line of
// the output stays as it was.
TEST(Proof, OutputGainsOnlyTheProofLine) {
    const std::string file = VelmoraFixture("crlf_unsat.cnf");
    const std::string proofPath =
        ::testing::TempDir() + "velmora_proof_echo_" + std::to_string(getpid()) + ".drat";
    std::vector<std::string> plain = SplitLines(RunVelmora({file}).out);
    std::vector<std::string> with = SplitLines(RunVelmora({file, "-proof", proofPath}).out);
    // Works on a copy and cuts the figure off the time line, the one part expected to differ
    // between two runs of the same input.
    auto timeless = [](std::vector<std::string> lines) {
        for (std::string &l : lines)
            if (l.rfind("c Time=", 0) == 0) l = "c Time=";
        return lines;
    };
    std::vector<std::string> expected = plain;
    // Index 8 makes it the ninth line, directly after the first eight; the plain output must have
    // at least that many for the insertion to be valid.
    expected.insert(expected.begin() + 8, "c Proof File : " + proofPath);
    EXPECT_EQ(timeless(with), timeless(expected));
    // The directory does not exist, so the proof file cannot be created; the run must end with
    // status 25, as for malformed input.
    VelmoraRun bad = RunVelmora({file, "-proof", "/nonexistent-dir/p.drat"});
    EXPECT_EQ(bad.status, 25);
}

} // namespace
