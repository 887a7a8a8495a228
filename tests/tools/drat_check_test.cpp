// The DRAT proof checker: hand-written right and wrong proofs in both
// formats, proofs built by a tiny DPLL on generated formulas, and the same
// proofs turned against satisfiable formulas, which no proof may refute.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "brute_force.h"
#include "drat_check.h"
#include "formula_gen.h"
#include "lrat_check.h"

namespace {

CnfFormula parse(const char *text) {
    CnfFormula f;
    std::string error;
    EXPECT_TRUE(parse_cnf(text, &f, &error)) << error;
    return f;
}

// Every sign pattern of variables 1, 2, 3: unsatisfiable, with no units.
const char *const kCube3 = "p cnf 3 8\n1 2 3 0\n1 2 -3 0\n1 -2 3 0\n1 -2 -3 0\n"
                           "-1 2 3 0\n-1 2 -3 0\n-1 -2 3 0\n-1 -2 -3 0\n";
// The same over variables 1, 2, 70 and one more unused variable, for
// binary literals that take two bytes.
const char *const kCube70 = "p cnf 71 8\n1 2 70 0\n1 2 -70 0\n1 -2 70 0\n1 -2 -70 0\n"
                            "-1 2 70 0\n-1 2 -70 0\n-1 -2 70 0\n-1 -2 -70 0\n";
// Units 1 and 2 (2 through -1 2), then every sign pattern of 3, 4 under -2.
const char *const kReasons = "p cnf 4 6\n1 0\n-1 2 0\n-2 3 4 0\n-2 3 -4 0\n-2 -3 4 0\n-2 -3 -4 0\n";
// Satisfiable.
const char *const kSat = "p cnf 3 3\n1 2 0\n-1 3 0\n-2 -3 0\n";

// Binary DRAT bytes: 'a'/'d' then literals as 2*var (+1 if negative) in
// little-endian base-128, ending with 0.
std::string bin(char tag, std::initializer_list<int> lits) {
    std::string s(1, tag);
    for (int lit : lits) {
        unsigned u = 2u * static_cast<unsigned>(lit < 0 ? -lit : lit) + (lit < 0);
        for (; u >= 0x80; u >>= 7)
            s += static_cast<char>((u & 0x7f) | 0x80);
        s += static_cast<char>(u);
    }
    return s + '\0';
}

struct Case {
    const char *what;
    const char *cnf;
    std::string proof;
    bool verified;
    const char *problem; // a piece of the reason when not verified
};

TEST(DratCheck, HandWrittenProofsInBothModes) {
    const std::string binaryGood =
        bin('a', {1, 70}) + bin('a', {1}) + bin('d', {1, 70}) + bin('a', {2}) + bin('a', {});
    const Case cases[] = {
        {"valid, ends with the empty clause", kCube3, "1 2 0\n1 0\n2 0\n0\n", true, ""},
        {"valid, conflict by propagation without the empty clause", kCube3, "1 2 0\n1 0\n2 0\n",
         true, ""},
        {"valid, comments, a lemma over two lines, repeated literals", kCube3,
         "c first\n1 2\n 2 0\nc x\n1 0 2 0\n0\n", true, ""},
        {"tautology lemma is implied", kCube3, "1 -1 0\n1 2 0\n1 0\n2 0\n0\n", true, ""},
        {"formula refuted by propagation, empty proof", "p cnf 2 3\n1 0\n-1 2 0\n-2 0\n", "", true,
         ""},
        {"formula with the empty clause", "p cnf 1 2\n1 0\n0\n", "", true, ""},
        {"lemma not implied", kCube3, "1 0\n2 0\n0\n", false, "lemma 1 (proof line 1): 1 0 is not"},
        {"second lemma not implied", kCube3, "c\n1 2 0\n3 0\n1 0\n2 0\n0\n", false,
         "lemma 2 (proof line 3): 3 0 is not implied"},
        {"empty clause without conflict", kCube3, "1 2 0\n0\n", false,
         "lemma 2 (proof line 2): the empty clause is not implied"},
        {"missing empty clause", kCube3, "1 2 0\n1 0\n", false, "does not derive the empty clause"},
        {"no proof at all", kCube3, "", false, "does not derive the empty clause"},
        {"proof of a satisfiable formula", kSat, "1 0\n0\n", false, "is not implied"},
        {"deleted clause is not used", kCube3, "d 3 1 2 0\n1 2 0\n1 0\n2 0\n0\n", false,
         "lemma 1 (proof line 2): 1 2 0 is not implied"},
        {"deleted lemma is not used", kCube3, "1 2 0\nd 2 1 0\n1 0\n2 0\n0\n", false,
         "lemma 2 (proof line 3): 1 0 is not implied"},
        {"deletions of clauses no longer needed", kCube3,
         "1 2 0\n1 0\nd 1 2 0\nd 1 -2 3 0\n2 0\n0\n", true, ""},
        {"deletion of a unit's reason is ignored", kReasons, "d -1 2 0\n3 0\n0\n", true, ""},
        {"deletion of an absent clause is ignored", kCube3, "d 1 2 0\n1 2 0\n1 0\n2 0\n0\n", true,
         ""},
        {"a deletion removes one of two copies", kCube3, "1 2 0\n2 1 0\nd 1 2 0\n1 0\n2 0\n0\n",
         true, ""},
        {"deleting both copies removes the clause", kCube3,
         "1 2 0\n1 2 0\nd 1 2 0\nd 2 1 0\nd 1 2 0\n1 0\n2 0\n0\n", false,
         "lemma 3 (proof line 6): 1 0 is not implied"},
        {"a deleted clause added again is used", kCube3, "1 2 0\nd 1 2 0\n1 2 0\n1 0\n2 0\n0\n",
         true, ""},
        {"binary, valid", kCube70, binaryGood, true, ""},
        {"binary, lemma not implied", kCube70, bin('a', {1}) + bin('a', {2}) + bin('a', {}), false,
         "lemma 1 (proof byte 0): 1 0 is not implied"},
        {"binary, deleted clause is not used", kCube70,
         bin('d', {1, 2, 70}) + bin('a', {1, 2}) + bin('a', {1}) + bin('a', {2}) + bin('a', {}),
         false, "lemma 1 (proof byte 6): 1 2 0 is not implied"},
        {"binary, missing empty clause", kCube70, bin('a', {1, 70}), false, "does not derive"},
        {"malformed: not a literal", kCube3, "1 2 0\n1 x 0\n", false,
         "proof line 2: not a literal: x"},
        {"malformed: no terminating 0", kCube3, "1 2 0\n1", false,
         "proof line 2: the last step has no terminating 0"},
        {"malformed: minus zero", kCube3, "1 -0\n", false, "not a literal: -0"},
        {"malformed: literal beyond the variables", kCube3, "1 4 0\n0\n", false,
         "proof line 1: literal 4 exceeds the formula's variable count 3"},
        {"malformed: d without a space", kCube3, "d1 2 0\n", false, "'d' must be followed"},
        {"malformed binary: bad step byte", kCube70, bin('a', {1, 70}) + "x", false,
         "proof byte 5: a step starts with 0x78"},
        {"malformed binary: truncated", kCube70, bin('a', {1, 70}) + "a\x8c", false,
         "proof byte 5: the last step has no terminating 0"},
        {"malformed binary: variable 0", kCube70, std::string("a\x01\x00", 3), false,
         "literal of variable 0"},
        {"malformed binary: variable beyond the count", kCube70, bin('a', {72}), false,
         "literal 72 exceeds"},
    };
    for (const Case &c : cases) {
        for (DratMode mode : {DratMode::Backward, DratMode::Forward}) {
            SCOPED_TRACE(std::string(c.what) + (mode == DratMode::Forward ? " (forward)" : ""));
            DratResult r = check_drat(parse(c.cnf), c.proof, mode);
            EXPECT_EQ(r.verified, c.verified) << r.problem;
            EXPECT_NE(r.problem.find(c.problem), std::string::npos) << r.problem;
        }
    }
}

TEST(DratCheck, ModesDifferOnlyInWhichLemmasTheyCheck) {
    // Lemma 1 is wrong but the refutation does not use it: backward checking
    // never looks at it, forward checking rejects it.
    const char *withSpare = "p cnf 4 8\n1 2 3 0\n1 2 -3 0\n1 -2 3 0\n1 -2 -3 0\n"
                            "-1 2 3 0\n-1 2 -3 0\n-1 -2 3 0\n-1 -2 -3 0\n";
    const std::string proof = "4 0\n1 2 0\n1 0\n2 0\n0\n";
    DratResult back = check_drat(parse(withSpare), proof, DratMode::Backward);
    EXPECT_TRUE(back.verified) << back.problem;
    EXPECT_EQ(back.checked, 3);
    DratResult fwd = check_drat(parse(withSpare), proof, DratMode::Forward);
    EXPECT_FALSE(fwd.verified);
    EXPECT_NE(fwd.problem.find("lemma 1 (proof line 1): 4 0 is not implied"), std::string::npos)
        << fwd.problem;

    // Backward checking meets the later of two wrong lemmas first and names
    // the first in proof order as well.
    DratResult two = check_drat(parse("p cnf 3 4\n1 2 0\n-1 2 0\n1 -2 0\n-1 -2 0\n"), "3 0\n-3 0\n",
                                DratMode::Backward);
    EXPECT_EQ(two.failedLemma, 2);
    EXPECT_NE(two.problem.find("lemma 2 (proof line 2): -3 0 is not implied by unit propagation; "
                               "first in proof order: lemma 1 (proof line 1): 3 0 is not"),
              std::string::npos)
        << two.problem;

    DratResult ignored = check_drat(parse(kReasons), "d -1 2 0\n3 0\n0\n", DratMode::Backward);
    EXPECT_EQ(ignored.ignoredDeletions, 1);
    DratResult absent =
        check_drat(parse(kCube3), "d 1 2 0\n1 2 0\n1 0\n2 0\n0\n", DratMode::Forward);
    EXPECT_EQ(absent.unmatchedDeletions, 1);
}

TEST(DratCheck, FormatIsToldByContent) {
    EXPECT_FALSE(drat_is_binary(""));
    EXPECT_FALSE(drat_is_binary("d 1 2 0\n1 0\n0\n"));
    EXPECT_FALSE(drat_is_binary("c comment\n-1 0\n"));
    EXPECT_TRUE(drat_is_binary(bin('a', {1})));
    EXPECT_TRUE(drat_is_binary(bin('d', {1, -2})));
    // 'd' then literal 16, whose byte is a space: the 0 byte still shows it.
    EXPECT_TRUE(drat_is_binary(bin('d', {16})));
}

// ---------------------------------------------------------------------------
// Proofs from a DPLL search: after both branches of a decision fail, the
// negation of the decisions above it is implied by unit propagation.

struct Dpll {
    const CnfFormula &f;
    std::vector<int8_t> value; // by variable
    std::vector<int> path;     // the decisions
    std::string proof;

    int lit_value(int lit) const { return lit > 0 ? value[lit] : -value[-lit]; }

    // Unit propagation by rescanning; false on a conflict. Assigned
    // variables are appended to `assigned`.
    bool propagate(std::vector<int> *assigned) {
        for (bool changed = true; changed;) {
            changed = false;
            for (int c = 0; c < clause_count(f); ++c) {
                int open = 0, openLit = 0;
                bool sat = false;
                for (uint32_t i = f.clauseStart[c]; i < f.clauseStart[c + 1] && !sat; ++i) {
                    int v = lit_value(f.lits[i]);
                    sat = v > 0;
                    if (v == 0 && f.lits[i] != openLit) {
                        ++open;
                        openLit = f.lits[i];
                    }
                }
                if (sat || open > 1) continue;
                if (open == 0) return false;
                value[openLit > 0 ? openLit : -openLit] = openLit > 0 ? 1 : -1;
                assigned->push_back(openLit > 0 ? openLit : -openLit);
                changed = true;
            }
        }
        return true;
    }

    void learn_path() {
        for (int d : path)
            proof += std::to_string(-d) + " ";
        proof += "0\n";
    }

    // True when the formula has a model below the current path.
    bool search() {
        std::vector<int> assigned;
        bool ok = propagate(&assigned);
        bool sat = false;
        if (ok) {
            int v = 1;
            while (v <= f.varsNum && value[v] != 0)
                ++v;
            sat = v > f.varsNum;
            for (int d : {v, -v}) {
                if (sat) break;
                path.push_back(d);
                value[v] = d > 0 ? 1 : -1;
                sat = search();
                value[v] = 0;
                path.pop_back();
            }
        }
        for (int v : assigned)
            value[v] = 0;
        if (!sat) learn_path();
        return sat;
    }
};

std::string dpll_proof(const CnfFormula &f) {
    Dpll d{f, std::vector<int8_t>(static_cast<size_t>(f.varsNum) + 1, 0), {}, {}};
    d.search();
    return d.proof;
}

// `count` deletions of formula clauses, written last to first.
std::string delete_some(const CnfFormula &f, int count) {
    std::string s;
    for (int c = clause_count(f) - 1; c >= 0 && count > 0; --c, --count) {
        s += "d ";
        for (uint32_t i = f.clauseStart[c]; i < f.clauseStart[c + 1]; ++i)
            s += std::to_string(f.lits[i]) + " ";
        s += "0\n";
    }
    return s;
}

TEST(DratCheck, DpllProofsOfGeneratedFormulas) {
    int unsat = 0, refusedSat = 0;
    for (uint64_t seed = 0; seed < 1200; ++seed) {
        GeneratedCnf g = generate_cnf(seed, false);
        if (g.formula.varsNum > 14) continue;
        Model model;
        Verdict truth = brute_force_solve(g.formula, &model);
        if (truth == Verdict::Unsat) {
            ++unsat;
            std::string proof = dpll_proof(g.formula);
            for (DratMode mode : {DratMode::Backward, DratMode::Forward}) {
                DratResult r = check_drat(g.formula, proof, mode);
                ASSERT_TRUE(r.verified) << "seed " << seed << ": " << r.problem << "\n" << proof;
            }
            continue;
        }
        // A satisfiable formula with some clauses of its own deleted up front
        // and a valid refutation of a stronger formula (it plus the negation of
        // its model, clause by clause): whatever the checker does, it must not
        // accept.
        CnfFormula stronger = g.formula;
        for (int v = 1;
             v <= stronger.varsNum && brute_force_solve(stronger, &model) == Verdict::Sat; ++v) {
            int unit = model[v] > 0 ? -v : v;
            add_clause(&stronger, &unit, 1);
        }
        stronger.declaredClauses = clause_count(stronger);
        std::string proof = dpll_proof(stronger);
        for (std::string p : {proof, delete_some(g.formula, 2) + proof}) {
            for (DratMode mode : {DratMode::Backward, DratMode::Forward}) {
                DratResult r = check_drat(g.formula, p, mode);
                ASSERT_FALSE(r.verified)
                    << "seed " << seed << " accepted for a satisfiable formula\n"
                    << p;
            }
        }
        ++refusedSat;
    }
    EXPECT_GT(unsat, 100);
    EXPECT_GT(refusedSat, 100);
}

// ---------------------------------------------------------------------------
// What a verified backward check hands back: its LRAT proof passes the
// independent checker, and its core is a part of the input that the LRAT
// proof refutes alone (and brute force finds unsatisfiable).

struct Certificate {
    DratResult result;
    std::vector<uint32_t> core;
    std::string lrat;
};

Certificate certify(const CnfFormula &f, const std::string &proof) {
    Certificate c;
    FILE *lrat = std::tmpfile();
    EXPECT_NE(lrat, nullptr);
    c.result = check_drat(f, proof, DratMode::Backward, DratOutputs{&c.core, lrat});
    std::rewind(lrat);
    char buf[4096];
    for (size_t got; (got = std::fread(buf, 1, sizeof buf, lrat)) > 0;)
        c.lrat.append(buf, got);
    std::fclose(lrat);
    return c;
}

void expect_certificate_holds(const CnfFormula &f, const std::string &proof, const char *what) {
    SCOPED_TRACE(what);
    Certificate c = certify(f, proof);
    ASSERT_TRUE(c.result.verified) << c.result.problem;
    EXPECT_EQ(lrat_problem(f, c.lrat), "") << c.lrat;
    ASSERT_FALSE(c.core.empty());
    EXPECT_TRUE(std::is_sorted(c.core.begin(), c.core.end()));
    EXPECT_LT(c.core.back(), static_cast<uint32_t>(clause_count(f)));
    // The LRAT proof uses no other input clause, so it refutes the core alone.
    EXPECT_EQ(lrat_problem(f, c.lrat, &c.core), "");
    CnfFormula core;
    std::string error;
    ASSERT_TRUE(parse_cnf(dimacs_subset(f, c.core), &core, &error)) << error;
    Model model;
    if (core.varsNum <= 20) {
        EXPECT_EQ(brute_force_solve(core, &model), Verdict::Unsat);
    }
}

TEST(DratCheck, LratAndCoreOfVerifiedProofs) {
    // Deletions of input clauses and lemmas, one ignored (a reason), copies.
    expect_certificate_holds(parse(kCube3), "1 2 0\n1 2 0\nd 1 2 0\n1 0\nd 1 2 -3 0\n2 0\n0\n",
                             "cube with deletions");
    expect_certificate_holds(parse(kReasons), "d -1 2 0\n3 0\n0\n", "ignored deletion");
    expect_certificate_holds(parse("p cnf 2 3\n1 0\n-1 2 0\n-2 0\n"), "", "no lemma at all");
    // The independent checker is no rubber stamp: one hint fewer fails it.
    Certificate cube = certify(parse(kCube3), "1 2 0\n1 0\n2 0\n0\n");
    std::string cut = cube.lrat;
    const size_t last = cut.rfind(" 0\n");
    cut.erase(cut.rfind(' ', last - 1), last - cut.rfind(' ', last - 1));
    EXPECT_NE(lrat_problem(parse(kCube3), cut), "") << cut;
    // The core leaves out what the refutation does not need.
    Certificate spare = certify(parse("p cnf 3 4\n3 0\n1 0\n-1 2 0\n-2 0\n"), "");
    EXPECT_EQ(spare.core, (std::vector<uint32_t>{1, 2, 3}));
    const std::vector<uint32_t> tooFew = {2, 3};
    EXPECT_NE(lrat_problem(parse("p cnf 3 4\n3 0\n1 0\n-1 2 0\n-2 0\n"), spare.lrat, &tooFew), "");
    // No certificate comes from a proof that fails.
    Certificate failed = certify(parse(kCube3), "1 0\n0\n");
    EXPECT_FALSE(failed.result.verified);
    EXPECT_EQ(failed.lrat, "");
    EXPECT_TRUE(failed.core.empty());

    int proofs = 0;
    for (uint64_t seed = 0; seed < 600; ++seed) {
        GeneratedCnf g = generate_cnf(seed, false);
        Model model;
        if (g.formula.varsNum > 14 || brute_force_solve(g.formula, &model) != Verdict::Unsat)
            continue;
        const std::string proof = dpll_proof(g.formula);
        // Each lemma twice, one copy deleted again: deletions of lemmas the
        // refutation uses, as solvers write them when they drop duplicates.
        std::string doubled;
        for (size_t pos = 0; pos < proof.size();) {
            size_t end = proof.find('\n', pos) + 1;
            std::string line = proof.substr(pos, end - pos);
            doubled += line + line + (line == "0\n" ? "" : "d " + line);
            pos = end;
        }
        const std::string trace = "seed " + std::to_string(seed);
        expect_certificate_holds(g.formula, proof, trace.c_str());
        expect_certificate_holds(g.formula, doubled, (trace + " doubled").c_str());
        ++proofs;
    }
    EXPECT_GT(proofs, 50);
}

// ---------------------------------------------------------------------------
// satcheck --proof: an UNSAT answer stands or falls with its proof.

TEST(DratCheck, SatcheckJudgesTheProofOfAnUnsatAnswer) {
    char dir[] = "/tmp/drat-check-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d = dir;
    auto write = [&](const std::string &name, const std::string &text) {
        FILE *out = std::fopen((d + "/" + name).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    };
    write("f.cnf", kCube3);
    write("sat.cnf", kSat);
    write("good.drat", "1 2 0\n1 0\n2 0\n0\n");
    write("bad.drat", "1 0\n0\n");
    write("unsat.out", "s UNSATISFIABLE\n");
    write("sat.out", "s SATISFIABLE\nv 1 -2 3 0\n");
    auto status = [&](const std::string &args) {
        std::string cmd =
            std::string(SATCHECK_BIN) + " --format velmora " + args + " >" + d + "/log 2>&1";
        int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    };
    const std::string unsat = " " + d + "/f.cnf " + d + "/unsat.out";
    EXPECT_EQ(status("--exit 20 --proof " + d + "/good.drat" + unsat), 0);
    EXPECT_EQ(status("--exit 20 --forward --proof " + d + "/good.drat" + unsat), 0);
    EXPECT_EQ(status("--exit 20 --proof " + d + "/bad.drat" + unsat), 1);
    EXPECT_EQ(status("--exit 20 --proof " + d + "/missing.drat" + unsat), 1);
    // A SAT answer is judged by its model; the proof file is not read.
    EXPECT_EQ(
        status("--exit 10 --proof " + d + "/missing.drat " + d + "/sat.cnf " + d + "/sat.out"), 0);
    std::system(("rm -rf " + d).c_str());
}

} // namespace
