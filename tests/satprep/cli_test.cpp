// satprep's command line: exit statuses, input errors, standard input, and
// the --extend and --map-proof forms on good and bad input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "answer_check.h"
#include "cnf_formula.h"
#include "process_run.h"

namespace {

const std::string kFixtures = std::string(FIXTURES_DIR) + "/satprep/";
// Satisfiable, and simplification alone does not decide it.
const std::string kColour = std::string(TESTSET_DIR) + "/color-50-s1.cnf";

struct Scratch {
    std::string dir;
    Scratch() {
        dir = std::filesystem::temp_directory_path() / ("satprep-cli-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    ~Scratch() { std::filesystem::remove_all(dir); }
    std::string operator/(const std::string& name) const { return dir + "/" + name; }
};

RunOutcome satprep(std::vector<std::string> args) {
    args.insert(args.begin(), SATPREP_BIN);
    return run_program(args, 60);
}

RunOutcome shell(const std::string& line) { return run_program({"/bin/sh", "-c", line}, 60); }

CnfFormula read_formula(const std::string& path) {
    CnfFormula f;
    std::string error;
    EXPECT_TRUE(read_cnf_file(path.c_str(), &f, &error)) << error;
    return f;
}

TEST(SatprepCli, InputErrorsNameFileAndLine) {
    struct Case { std::vector<std::string> args; std::string message; };
    const Case cases[] = {
        {{kFixtures + "literal_out_of_range.cnf"}, "literal_out_of_range.cnf:3: "},
        {{kFixtures + "missing_final_zero.cnf"}, "missing_final_zero.cnf:3: "},
        {{kFixtures + "no_such_file.cnf"}, "no_such_file.cnf"},
        {{}, "usage"},
        {{kColour, "--time-limit", "soon"}, "usage"},
        {{"--extend"}, "usage"},
    };
    for (const Case& c : cases) {
        RunOutcome r = satprep(c.args);
        EXPECT_EQ(r.exitStatus, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("s "), std::string::npos) << r.out;
    }
}

// Standard input as "-": the same result as the file, written to standard
// output when no -o is given.
TEST(SatprepCli, StandardInputGivesTheSameOutput) {
    Scratch s;
    RunOutcome fromFile = satprep({kColour, "-o", s / "a.cnf", "-q"});
    RunOutcome fromStdin = shell(std::string(SATPREP_BIN) + " - -q < " + kColour);
    ASSERT_EQ(fromFile.exitStatus, 0) << fromFile.err;
    ASSERT_EQ(fromStdin.exitStatus, 0) << fromStdin.err;
    std::ifstream in(s / "a.cnf");
    std::stringstream text;
    text << in.rdbuf();
    // The statistics lines differ in the time they took.
    auto clauses = [](const std::string& t) { return t.substr(t.find("p cnf")); };
    EXPECT_EQ(clauses(text.str()), clauses(fromStdin.out));
}

// crandelvox's report form ("solution = ...") and its s/v form both extend;
// a model that falsifies the simplified formula is refused, never extended.
TEST(SatprepCli, ExtendBothOutputFormsAndRefuseBadModels) {
    Scratch s;
    ASSERT_EQ(satprep({kColour, "-o", s / "out.cnf", "--map", s / "map", "-q"}).exitStatus, 0);
    CnfFormula original = read_formula(kColour);
    for (const char* form : {"0", "2"}) {
        RunOutcome solver = run_program({CRANDELVOX_BIN, s / "out.cnf", "o", form}, 60);
        ASSERT_EQ(solver.exitStatus, 10) << solver.out;
        std::ofstream(s / "answer") << solver.out;
        RunOutcome ext = satprep({"--extend", s / "map", s / "answer"});
        CheckResult c = check_answer(original, OutputFormat::Velmora, ext.out, ext.exitStatus, Verdict::Sat);
        EXPECT_TRUE(c.consistent) << "o " << form << ": " << c.problem << "\n" << ext.err;
    }
    // Every variable false falsifies some clause of the simplified formula.
    CnfFormula out = read_formula(s / "out.cnf");
    std::string bad = "s SATISFIABLE\nv";
    for (int v = 1; v <= out.varsNum; ++v) bad += " -" + std::to_string(v);
    std::ofstream(s / "bad") << bad << " 0\n";
    RunOutcome refused = satprep({"--extend", s / "map", s / "bad"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("falsifies"), std::string::npos) << refused.err;
    // From standard input, a variable the simplified formula does not have.
    RunOutcome beyond = shell("printf 's SATISFIABLE\\nv " + std::to_string(out.varsNum + 1) + " 0\\n' | " +
                              SATPREP_BIN + " --extend " + s / "map");
    EXPECT_EQ(beyond.exitStatus, 1);
    EXPECT_EQ(beyond.out, "");
}

TEST(SatprepCli, MapProofRefusesForeignVariables) {
    Scratch s;
    ASSERT_EQ(satprep({kColour, "-o", s / "out.cnf", "--map", s / "map", "-q"}).exitStatus, 0);
    CnfFormula out = read_formula(s / "out.cnf");
    std::ofstream(s / "proof") << "1 2 0\nd 1 2 0\n" << out.varsNum + 1 << " 0\n";
    RunOutcome r = satprep({"--map-proof", s / "map", s / "proof", "-o", s / "mapped"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find("out of range"), std::string::npos) << r.err;
}

}  // namespace
