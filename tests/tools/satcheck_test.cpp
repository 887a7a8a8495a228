// satcheck end to end: the outputs of every program form, judged without
// being told the form; the solvers' own proofs checked on their own, with
// the core and the LRAT proof they give re-checked; corrupted proofs
// rejected at their failing step; the command line's statuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "brute_force.h"
#include "compress.h"
#include "lrat_check.h"
#include "process_run.h"

namespace {

const std::string kPhp = std::string(EXAMPLES_DIR) + "/php_4_3_unsat.cnf";
// Every variable forced by a unit: any flipped model literal falsifies one.
const std::string kUnits = std::string(TOOLS_FIXTURES_DIR) + "/units25.cnf";

struct TempDir {
    std::string path;
    TempDir() {
        char name[] = "/tmp/satcheck-test-XXXXXX";
        path = mkdtemp(name) ? name : "";
    }
    ~TempDir() { std::system(("rm -rf " + path).c_str()); }
    std::string operator/(const std::string &name) const { return path + "/" + name; }
};

std::string read_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

CnfFormula read_formula(const std::string &path) {
    CnfFormula f;
    std::string error;
    EXPECT_TRUE(read_cnf_file(path.c_str(), &f, &error)) << path << ": " << error;
    return f;
}

RunOutcome satcheck(std::vector<std::string> args) {
    args.insert(args.begin(), SATCHECK_BIN);
    return run_program(args, 60);
}

// Every output form of the project's programs, and another solver's, on a
// satisfiable and an unsatisfiable example.
TEST(Satcheck, RecognisesEveryOutputForm) {
    TempDir d;
    struct Form {
        const char *name;
        std::vector<std::string> argv; // the input file goes after the first word
    };
    const Form forms[] = {
        {"velmora", {VELMORA_BIN}},
        {"velmora -quiet 1", {VELMORA_BIN, "-quiet", "1"}},
        {"velmora -quiet 2", {VELMORA_BIN, "-quiet", "2"}},
        {"crandelvox", {CRANDELVOX_BIN}},
        {"crandelvox o 1", {CRANDELVOX_BIN, "o", "1"}},
        {"crandelvox o 2", {CRANDELVOX_BIN, "o", "2"}},
        {"crandelvox o 3", {CRANDELVOX_BIN, "o", "3"}},
        {"satfolio", {SATFOLIO_BIN}},
    };
    for (const auto &[cnf, verdict, status] :
         {std::tuple{kUnits, "SAT", 10}, std::tuple{kPhp, "UNSAT", 20}}) {
        for (const Form &form : forms) {
            SCOPED_TRACE(std::string(form.name) + " on " + cnf);
            std::vector<std::string> argv = form.argv;
            argv.insert(argv.begin() + 1, cnf);
            RunOutcome run = run_program(argv, 60);
            ASSERT_EQ(run.exitStatus, status) << run.out << run.err;
            const std::string out = d / "out";
            write_text(out, run.out);
            RunOutcome plain = satcheck({cnf, out});
            EXPECT_EQ(plain.exitStatus, 0) << plain.out << run.out;
            EXPECT_EQ(plain.out, std::string("OK ") + verdict + "\n");
            RunOutcome withStatus = satcheck({"--exit", std::to_string(status), "--expect", verdict, cnf, out});
            EXPECT_EQ(withStatus.exitStatus, 0) << withStatus.out;
            if (std::string(form.name).starts_with("crandelvox")) {
                RunOutcome told = satcheck({"--format", "crandelvox", "--exit", std::to_string(status), cnf, out});
                EXPECT_EQ(told.exitStatus, 0) << told.out;
            }
            // The wrong exit status, or a model with a literal flipped, is caught.
            EXPECT_EQ(satcheck({"--exit", "0", cnf, out}).exitStatus, 1);
            if (status == 10) {
                std::string flipped = run.out;
                size_t pos = flipped.find("solution = ");
                pos = pos != std::string::npos ? pos + 11 : flipped.find("\nv ") + 3;
                while (flipped[pos] == ' ')
                    ++pos;
                if (flipped[pos] == '-') flipped.erase(pos, 1);
                else flipped.insert(pos, "-");
                write_text(out, flipped);
                RunOutcome judged = satcheck({cnf, out});
                EXPECT_EQ(judged.exitStatus, 1) << judged.out;
                EXPECT_NE(judged.out.find("WRONG: model falsifies clause"), std::string::npos) << judged.out;
            }
        }
    }
    // Another solver's "s"/"v" lines, with a model split over lines.
    const std::string other = d / "other";
    std::string model;
    for (int v = 1; v <= 25; ++v)
        model += (v % 10 == 1 ? "\nv " : " ") + std::to_string(v % 2 ? v : -v);
    write_text(other, "c other solver\ns SATISFIABLE" + model + " 0\n");
    EXPECT_EQ(satcheck({kUnits, other}).out, "OK SAT\n");
    write_text(other, "c other solver\ns UNSATISFIABLE\n");
    EXPECT_EQ(satcheck({"--exit", "20", kPhp, other}).out, "OK UNSAT\n");
}

// The solvers' proofs, text and binary, checked on their own; the LRAT proof
// passes the independent checker, and the core is a part of the input that
// the LRAT proof refutes alone. Corrupted proofs fail at the step that breaks.
TEST(Satcheck, ChecksProofsAndWritesCoreAndLrat) {
    TempDir d;
    std::vector<std::string> files = {kPhp};
    for (const char *name : {"php-5.cnf", "parity-odd-12-s1.cnf", "addmiter-8.cnf"})
        files.push_back(std::string(TESTSET_DIR) + "/" + name);
    const std::string proof = d / "proof", core = d / "core", lrat = d / "lrat";
    const std::vector<std::vector<std::string>> solvers = {
        {VELMORA_BIN, "-proof", proof},
        {VELMORA_BIN, "-proof", proof, "-proofBinary", "1"},
        {CRANDELVOX_BIN, "p", proof},
        {CRANDELVOX_BIN, "p", proof, "f", "1"},
    };
    for (const std::string &cnf : files) {
        const CnfFormula f = read_formula(cnf);
        for (std::vector<std::string> argv : solvers) {
            SCOPED_TRACE(shell_command(argv) + " on " + cnf);
            argv.insert(argv.begin() + 1, cnf);
            RunOutcome run = run_program(argv, 60);
            ASSERT_EQ(run.exitStatus, 20) << run.out << run.err;
            RunOutcome check = satcheck({"--proof", proof, "--core", core, "--lrat", lrat, cnf});
            ASSERT_EQ(check.exitStatus, 0) << check.out << check.err;
            EXPECT_TRUE(check.out.starts_with("s VERIFIED\n")) << check.out;
            const std::string lratText = read_text(lrat);
            EXPECT_EQ(lrat_problem(f, lratText), "");

            // The core: clauses of the input in its order, which the LRAT
            // proof refutes alone.
            const CnfFormula c = read_formula(core);
            EXPECT_EQ(c.varsNum, f.varsNum);
            std::vector<uint32_t> inCore;
            int next = 0;
            for (int i = 0; i < clause_count(c); ++i) {
                std::vector<int> clause(c.lits.begin() + c.clauseStart[i], c.lits.begin() + c.clauseStart[i + 1]);
                while (next < clause_count(f) &&
                       !std::equal(clause.begin(), clause.end(), f.lits.begin() + f.clauseStart[next],
                                   f.lits.begin() + f.clauseStart[next + 1]))
                    ++next;
                ASSERT_LT(next, clause_count(f)) << "core clause " << i + 1 << " is not in the input";
                inCore.push_back(static_cast<uint32_t>(next++));
            }
            EXPECT_EQ(lrat_problem(f, lratText, &inCore), "");
            Model model;
            if (c.varsNum <= 20) {
                EXPECT_EQ(brute_force_solve(c, &model), Verdict::Unsat);
            }
        }
        // Every input clause deleted before the proof: its first lemma fails.
        RunOutcome run = run_program({VELMORA_BIN, cnf, "-proof", proof}, 60);
        ASSERT_EQ(run.exitStatus, 20) << cnf;
        std::string deletions;
        for (int i = 0; i < clause_count(f); ++i) {
            deletions += "d ";
            for (uint32_t k = f.clauseStart[i]; k < f.clauseStart[i + 1]; ++k)
                deletions += std::to_string(f.lits[k]) + " ";
            deletions += "0\n";
        }
        const std::string proofText = read_text(proof);
        write_text(proof, deletions + proofText);
        RunOutcome bad = satcheck({"--proof", proof, "--lrat", lrat, cnf});
        EXPECT_EQ(bad.exitStatus, 1) << bad.out;
        const std::string firstLemma = "lemma 1 (proof line " + std::to_string(clause_count(f) + 1) + ")";
        EXPECT_NE(bad.out.find("s NOT VERIFIED\nc "), std::string::npos) << bad.out;
        EXPECT_NE(bad.out.find(firstLemma), std::string::npos) << bad.out;
        EXPECT_NE(access(lrat.c_str(), F_OK), 0) << "an LRAT file left by a failed check";
        // A proof cut before its end derives nothing.
        write_text(proof, proofText.substr(0, proofText.find('\n') + 1));
        bad = satcheck({"--proof", proof, cnf});
        EXPECT_EQ(bad.exitStatus, 1) << bad.out;
        EXPECT_NE(bad.out.find("does not derive the empty clause"), std::string::npos) << bad.out;
    }
}

TEST(Satcheck, CommandLine) {
    TempDir d;
    RunOutcome help = satcheck({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_TRUE(help.out.starts_with("usage: satcheck --proof PROOF")) << help.out;
    const std::string proof = d / "proof";
    write_text(proof, "0\n");
    // The formula is read as the solvers read it: compressed too.
    std::ifstream php(kPhp);
    const std::string phpText((std::istreambuf_iterator<char>(php)), std::istreambuf_iterator<char>());
    const std::string packed = gzip(phpText);
    const std::string phpGz = d / "php.cnf.gz", phpCut = d / "cut.cnf.gz";
    write_text(phpGz, packed);
    write_text(phpCut, packed.substr(0, packed.size() / 2));
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{}, 2},
        {{kPhp}, 2},                                            // a formula alone
        {{"--proof", proof, "--forward", "--lrat", d / "l", kPhp}, 2}, // LRAT comes from the backward check
        {{"--core", d / "c", kPhp, kPhp}, 2},                 // a core needs a proof
        {{"--proof", d / "missing", kPhp}, 2},                // unreadable proof
        {{"--proof", proof, d / "missing.cnf"}, 2},           // unreadable formula
        {{"--proof", proof, "--lrat", d / "no/such/dir", kPhp}, 2}, // unwritable output
        {{"--format", "other", kPhp, kPhp}, 2},
        {{"--proof", proof, kPhp}, 1},                        // the empty clause is not implied
        {{"--proof", proof, phpGz}, 1},                       // read through gzip, then judged
        {{"--proof", proof, phpCut}, 2},                      // a truncated compressed formula
    };
    for (const Case &c : cases) {
        RunOutcome r = satcheck(c.args);
        EXPECT_EQ(r.exitStatus, c.status) << shell_command(c.args) << "\n" << r.out << r.err;
    }
}

} // namespace
