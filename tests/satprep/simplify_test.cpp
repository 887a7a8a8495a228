// satprep in process against brute force: on small generated formulas the
// simplified formula is equisatisfiable with the input, every model of it
// extends to a model of the input, and every decision it reaches alone comes
// with a proof that checks against the input.
#include <gtest/gtest.h>

#include "brute_force.h"
#include "formula_gen.h"
#include "prep_test_util.h"
#include "run.h"

namespace {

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
