// satprep in process against brute force: on small generated formulas the
// simplified formula is equisatisfiable with the input, every model of it
// extends to a model of the input, and every decision it reaches alone comes
// with a proof that checks against the input.
#include <gtest/gtest.h>

#include "brute_force.h"
#include "drat_check.h"
#include "formula_gen.h"
#include "prep_test_util.h"
#include "run.h"

namespace {

// Checks one formula end to end; returns a description of the first fault or "".
std::string round_trip(const CnfFormula& f, bool binaryProof) {
    PrepRun r;
    satprep_run(f, 10, binaryProof, &r);
    Model truth;
    Verdict expected = brute_force_solve(f, &truth);
    if (r.verdict == Verdict::Unsat || (r.verdict == Verdict::Unknown && expected == Verdict::Unsat)) {
        if (expected != Verdict::Unsat) return "satprep says UNSAT, brute force SAT";
        Model none;
        if (r.verdict == Verdict::Unknown && brute_force_solve(r.output, &none) != Verdict::Unsat)
            return "the output is satisfiable, the input is not";
        // The output's own refutation by brute force is not a proof; when
        // satprep decided alone its proof must check.
        if (r.verdict == Verdict::Unsat) {
            std::string why = proof_problem(f, r.proof);
            if (!why.empty()) return "proof: " + why;
        }
        return "";
    }
    if (expected != Verdict::Sat) return "satprep or its output is satisfiable, the input is not";
    Model small;
    if (r.verdict == Verdict::Unknown && brute_force_solve(r.output, &small) != Verdict::Sat)
        return "the output is unsatisfiable, the input is not";
    std::vector<int> lits;
    if (r.verdict == Verdict::Unknown)
        for (int v = 1; v <= r.output.varsNum; ++v) lits.push_back(small[v] > 0 ? v : -v);
    std::vector<int8_t> model;
    std::string error;
    if (!extend_model(r.map, lits, &model, &error)) return "extension: " + error;
    Model full(model.begin(), model.end());
    int bad = first_falsified_clause(f, full);
    if (bad >= 0) return "the extended model falsifies input clause " + std::to_string(bad + 1);
    return "";
}

TEST(SatprepSimplify, EquisatisfiableOnGeneratedFormulas) {
    int seeds = satprep_test_seeds(1500);
    for (int seed = 1; seed <= seeds; ++seed) {
        GeneratedCnf g = generate_cnf(seed, false);
        std::string fault = round_trip(g.formula, seed % 3 == 0);
        ASSERT_EQ(fault, "") << "seed " << seed << " (" << g.family << ")\n" << g.text;
    }
}

TEST(SatprepSimplify, EquisatisfiableOnSmallFamilies) {
    struct Case { const char* family; int size; };
    const Case cases[] = {{"color", 8}, {"color", 7}, {"addmiter", 3}, {"addmiter-bug", 3}, {"multmiter", 2},
                          {"parity-even", 10}, {"parity-odd", 10}, {"php", 3}, {"php-fit", 4},
                          {"factor-semi", 6}, {"factor-prime", 5}, {"plant3", 20}};
    for (const Case& c : cases)
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            GeneratedCnf g;
            std::string error;
            ASSERT_TRUE(generate_family(c.family, c.size, seed, &g, &error)) << error;
            if (g.formula.varsNum > kBruteForceMaxVars) continue;
            std::string fault = round_trip(g.formula, false);
            ASSERT_EQ(fault, "") << c.family << " " << c.size << " seed " << seed << "\n" << g.text;
        }
}

}  // namespace
