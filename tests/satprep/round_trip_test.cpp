// satprep end to end through both solvers: every SAT answer on the
// simplified formula is extended and checked against the input, every UNSAT
// answer's proof (satprep's proof, then the solver's mapped back) is checked
// against the input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "answer_check.h"
#include "cnf_formula.h"
#include "prep_test_util.h"
#include "process_run.h"
#include "testset.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

CnfFormula read_formula(const std::string& path) {
    CnfFormula f;
    std::string error;
    EXPECT_TRUE(read_cnf_file(path.c_str(), &f, &error)) << path << ": " << error;
    return f;
}

std::string scratch_dir() {
    std::string dir = std::filesystem::temp_directory_path() / ("satprep-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// One solver run on the simplified formula (a few seconds at most: an
// answer within them is checked, no answer is no fault): its command without the file, and
// how it asks for a proof.
struct SolverRun {
    std::string name;
    std::vector<std::string> args; // after the file name
    bool velmora;
    bool binaryProof;
};

std::vector<std::string> solver_argv(const SolverRun& s, const std::string& cnf, const std::string& proof) {
    std::vector<std::string> argv = {s.velmora ? VELMORA_BIN : CRANDELVOX_BIN, cnf};
    argv.insert(argv.end(), s.args.begin(), s.args.end());
    if (s.velmora) {
        argv.insert(argv.end(), {"-cutOff", "2", "-quiet", "1", "-proof", proof, "-proofBinary", s.binaryProof ? "1" : "0"});
    } else {
        argv.insert(argv.end(), {"t", "2", "o", "2", "p", proof, "f", s.binaryProof ? "1" : "0"});
    }
    return argv;
}

const std::vector<SolverRun>& velmora_runs() {
    static const std::vector<SolverRun> runs = {
        {"velmora", {}, true, false},
        {"velmora prepush", {"-ifPrepush", "1"}, true, true},
        {"velmora restarts 2", {"-restartsStrategy", "2", "-restartAft", "2"}, true, false},
        {"velmora sort uip2", {"-ifAdd1UipClause", "2", "-ifSortInImply", "1", "-restartsStrategy", "5"}, true, true},
    };
    return runs;
}

SolverRun crandelvox_run(int strategy) {
    return {"crandelvox s " + std::to_string(strategy), {"s", std::to_string(strategy)}, false, strategy % 2 == 1};
}

// Simplifies `input`, runs `solver` on the result and checks its answer
// against the input. Returns the first fault, or "".
std::string check_through(const std::string& input, const SolverRun& solver, Verdict expected,
                          const std::string& dir) {
    const std::string out = dir + "/out.cnf", map = dir + "/map", prepProof = dir + "/prep.drat",
                      solverProof = dir + "/solver.drat", mapped = dir + "/mapped.drat";
    // Nothing from the file before may pass for this one's.
    for (const std::string& stale : {out, map, prepProof, solverProof, mapped}) std::filesystem::remove(stale);
    CnfFormula original = read_formula(input);
    // Both proofs in the solver's format: they are read as one file.
    std::vector<std::string> prepArgv = {SATPREP_BIN, input, "-o", out, "--map", map, "--proof", prepProof, "-q"};
    if (solver.binaryProof) prepArgv.push_back("--binary-proof");
    RunOutcome prep = run_program(prepArgv, 60);
    if (!prep.started) return "satprep could not be started";
    if (prep.exitStatus == 10 || prep.exitStatus == 20) {
        CheckResult c = check_answer(original, OutputFormat::Velmora, prep.out, prep.exitStatus, expected);
        if (!c.consistent) return "satprep's own answer: " + c.problem;
        if (c.verdict == Verdict::Unsat) return proof_problem(original, slurp(prepProof));
        return "";
    }
    if (prep.exitStatus != 0) return "satprep exit " + std::to_string(prep.exitStatus) + ": " + prep.err;
    RunOutcome run = run_program(solver_argv(solver, out, solverProof), 60);
    if (run.timedOut) return "";
    if (run.exitStatus == 10) {
        std::ofstream(dir + "/answer.txt") << run.out;
        RunOutcome ext = run_program({SATPREP_BIN, "--extend", map, dir + "/answer.txt"}, 30);
        CheckResult c = check_answer(original, OutputFormat::Velmora, ext.out, ext.exitStatus, expected);
        return c.consistent && c.verdict == Verdict::Sat ? "" : "extended model: " + c.problem + " " + ext.err;
    }
    if (run.exitStatus == 20) {
        if (expected == Verdict::Sat) return "UNSAT answer on a satisfiable input";
        RunOutcome mp = run_program({SATPREP_BIN, "--map-proof", map, solverProof, "-o", mapped}, 30);
        if (mp.exitStatus != 0) return "map-proof: " + mp.err;
        std::string combined = slurp(prepProof) + slurp(mapped);
        std::string why = proof_problem(original, combined);
        return why.empty() ? "" : "combined proof: " + why;
    }
    return run.exitStatus == 0 ? "" : "solver exit " + std::to_string(run.exitStatus) + ": " + run.err;
}

// Every file of the generated test set under one velmora option set and one
// crandelvox strategy each, rotating so every option set and strategy runs.
TEST(SatprepRoundTrip, GeneratedTestSetThroughBothSolvers) {
    std::vector<ManifestEntry> all;
    ASSERT_TRUE(read_manifest(std::string(TESTSET_DIR) + "/manifest.tsv", &all));
    std::string dir = scratch_dir();
    int index = 0;
    for (const ManifestEntry& e : all) {
        const SolverRun& v = velmora_runs()[index % velmora_runs().size()];
        SolverRun c = crandelvox_run(index % 5);
        ++index;
        for (const SolverRun* s : {&v, static_cast<const SolverRun*>(&c)}) {
            std::string fault = check_through(TestSetPath(e), *s, e.expected, dir);
            EXPECT_EQ(fault, "") << e.file << " with " << s->name;
        }
    }
    std::filesystem::remove_all(dir);
}

// The fixtures of both solvers and the tools (up to 150 variables: the larger
// ones only make the proofs long), through the default velmora.
TEST(SatprepRoundTrip, FixturesThroughVelmora) {
    std::string dir = scratch_dir();
    int files = 0;
    for (const char* sub : {"velmora", "crandelvox", "tools", "satprep"}) {
        std::filesystem::path folder = std::filesystem::path(FIXTURES_DIR) / sub;
        if (!std::filesystem::exists(folder)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.path().extension() != ".cnf") continue;
            CnfFormula f;
            std::string error;
            // Fixtures of malformed input are the reader's business.
            if (!read_cnf_file(entry.path().c_str(), &f, &error) || f.varsNum > 150) continue;
            ++files;
            std::string fault = check_through(entry.path(), velmora_runs()[0], Verdict::Unknown, dir);
            EXPECT_EQ(fault, "") << entry.path();
        }
    }
    EXPECT_GT(files, 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
