// Proofs of UNSATISFIABLE answers: every addition must follow from the
// formula and the earlier additions by unit propagation, and the proof must
// end with the empty clause. The small forward checker below reads text and
// binary DRAT; the formulas are small enough for its plain propagation.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "answer_check.h"
#include "cnf_formula.h"
#include "run_velmora.h"

namespace {

using Clause = std::vector<int>;

struct Step {
    bool deletion;
    Clause lits;
};

std::vector<Step> ReadTextProof(const std::string &bytes) {
    std::vector<Step> steps;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string w;
        if (!(words >> w)) continue;
        Step s{w == "d", {}};
        if (!s.deletion) words.seekg(0);
        for (int lit; words >> lit && lit != 0;)
            s.lits.push_back(lit);
        steps.push_back(s);
    }
    return steps;
}

std::vector<Step> ReadBinaryProof(const std::string &bytes) {
    std::vector<Step> steps;
    for (size_t i = 0; i < bytes.size();) {
        Step s{bytes[i++] == 'd', {}};
        for (;;) {
            uint32_t u = 0;
            for (int shift = 0; i < bytes.size(); shift += 7) {
                uint8_t b = uint8_t(bytes[i++]);
                u |= uint32_t(b & 0x7f) << shift;
                if (!(b & 0x80)) break;
            }
            if (u == 0) break;
            s.lits.push_back(u & 1 ? -int(u >> 1) : int(u >> 1));
        }
        steps.push_back(s);
    }
    return steps;
}

// True when assigning the negation of c and propagating falsifies a clause.
bool Rup(const std::vector<Clause> &db, int varsNum, const Clause &c) {
    std::vector<int8_t> val(size_t(varsNum) + 1, 0);
    auto value = [&](int l) { return l > 0 ? val[size_t(l)] : int8_t(-val[size_t(-l)]); };
    for (int l : c) {
        if (value(l) > 0) return true; // tautology
        val[size_t(std::abs(l))] = int8_t(l > 0 ? -1 : 1);
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (const Clause &d : db) {
            int free = 0, unit = 0;
            bool sat = false;
            for (int l : d) {
                int8_t v = value(l);
                if (v > 0) {
                    sat = true;
                    break;
                }
                if (v == 0) {
                    ++free;
                    unit = l;
                }
            }
            if (sat || free > 1) continue;
            if (free == 0) return true;
            val[size_t(std::abs(unit))] = int8_t(unit > 0 ? 1 : -1);
            changed = true;
        }
    }
    return false;
}

// Empty when the proof checks, else the first failing step.
std::string CheckProof(const CnfFormula &f, const std::vector<Step> &steps) {
    std::vector<Clause> db;
    for (size_t i = 0; i + 1 < f.clauseStart.size(); ++i)
        db.emplace_back(f.lits.begin() + f.clauseStart[i], f.lits.begin() + f.clauseStart[i + 1]);
    for (size_t k = 0; k < steps.size(); ++k) {
        Clause c = steps[k].lits;
        for (int l : c)
            if (std::abs(l) > f.varsNum)
                return "step " + std::to_string(k + 1) + ": unknown variable";
        if (steps[k].deletion) {
            std::sort(c.begin(), c.end());
            auto same = [&](Clause d) {
                std::sort(d.begin(), d.end());
                return d == c;
            };
            auto it = std::find_if(db.begin(), db.end(), same);
            if (it == db.end())
                return "step " + std::to_string(k + 1) + ": deletes an absent clause";
            db.erase(it);
            continue;
        }
        if (!Rup(db, f.varsNum, c)) return "step " + std::to_string(k + 1) + ": addition not RUP";
        if (c.empty()) return "";
        db.push_back(c);
    }
    return "no empty clause";
}

std::string ReadBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Random 3-SAT above the threshold ratio: nearly always unsatisfiable.
std::string WriteRandom3Sat(unsigned seed) {
    std::mt19937 rng(seed);
    const int vars = 50 + int(rng() % 21), clauses = vars * 5;
    std::ostringstream text;
    text << "p cnf " << vars << ' ' << clauses << '\n';
    for (int i = 0; i < clauses; ++i) {
        std::vector<int> c;
        while (c.size() < 3) {
            int v = 1 + int(rng() % unsigned(vars));
            if (std::find(c.begin(), c.end(), v) == c.end() &&
                std::find(c.begin(), c.end(), -v) == c.end())
                c.push_back(rng() % 2 ? v : -v);
        }
        text << c[0] << ' ' << c[1] << ' ' << c[2] << " 0\n";
    }
    std::string path = ::testing::TempDir() + "velmora_proof_r3_" + std::to_string(seed) + ".cnf";
    std::ofstream(path) << text.str();
    return path;
}

std::vector<std::string> UnsatFormulas() {
    std::vector<std::string> files;
    for (const char *name : {"complementary_units.cnf", "empty_clause.cnf", "crlf_unsat.cnf",
                             "several_per_line_unsat.cnf", "comment_inside_clause_unsat.cnf"})
        files.push_back(VelmoraFixture(name));
    for (unsigned seed = 1; seed <= 8; ++seed)
        files.push_back(WriteRandom3Sat(seed));
    return files;
}

class ProofOfUnsat : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ProofOfUnsat, EveryUnsatAnswerHasAProofThatChecks) {
    const std::vector<std::string> &options = GetParam();
    const bool binary = std::find(options.begin(), options.end(), "-proofBinary") != options.end();
    const std::string proofPath = ::testing::TempDir() + "velmora_proof.drat";
    int unsat = 0;
    for (const std::string &file : UnsatFormulas()) {
        CnfFormula f;
        std::string error;
        ASSERT_TRUE(read_cnf_file(file.c_str(), &f, &error)) << file << ": " << error;
        std::vector<std::string> args{file, "-proof", proofPath};
        args.insert(args.end(), options.begin(), options.end());
        VelmoraRun r = RunVelmora(args);
        CheckResult c = check_answer(f, OutputFormat::Velmora, r.out, r.status, Verdict::Unknown);
        ASSERT_TRUE(c.consistent) << file << ": " << c.problem;
        if (c.verdict != Verdict::Unsat) continue;
        ++unsat;
        std::string bytes = ReadBytes(proofPath);
        std::vector<Step> steps = binary ? ReadBinaryProof(bytes) : ReadTextProof(bytes);
        EXPECT_EQ(CheckProof(f, steps), "") << file;
    }
    EXPECT_GE(unsat, 10); // the random formulas are nearly all unsatisfiable
}

INSTANTIATE_TEST_SUITE_P(
    Options, ProofOfUnsat,
    ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"-proofBinary", "1"},
                      std::vector<std::string>{"-ifAdd1UipClause", "2"},
                      std::vector<std::string>{"-ifAdd1UipClause", "0"},
                      std::vector<std::string>{"-ifPrepush", "1", "-ifSortInImply", "1"},
                      std::vector<std::string>{"-restartsStrategy", "0", "-restartAft", "3"},
                      std::vector<std::string>{"-restartAft", "5", "-restartDelayTimes", "1"}));

// The proof option adds one comment line naming the file; every other line of
// the output stays as it was.
TEST(Proof, OutputGainsOnlyTheProofLine) {
    const std::string file = VelmoraFixture("crlf_unsat.cnf");
    const std::string proofPath = ::testing::TempDir() + "velmora_proof_echo.drat";
    std::vector<std::string> plain = SplitLines(RunVelmora({file}).out);
    std::vector<std::string> with = SplitLines(RunVelmora({file, "-proof", proofPath}).out);
    auto timeless = [](std::vector<std::string> lines) {
        for (std::string &l : lines)
            if (l.rfind("c Time=", 0) == 0) l = "c Time=";
        return lines;
    };
    std::vector<std::string> expected = plain;
    expected.insert(expected.begin() + 8, "c Proof File : " + proofPath);
    EXPECT_EQ(timeless(with), timeless(expected));
    VelmoraRun bad = RunVelmora({file, "-proof", "/nonexistent-dir/p.drat"});
    EXPECT_EQ(bad.status, 25);
}

} // namespace
