// satprep's edge cases, each a small formula with what must become of it;
// every case also goes through the brute-force round trip.
#include <gtest/gtest.h>

#include "drat_check.h"
#include "formula_gen.h"
#include "mapfile.h"
#include "prep_test_util.h"
#include "run.h"
#include "simplify.h"

namespace {

CnfFormula parse(const char* text) {
    CnfFormula f;
    std::string error;
    EXPECT_TRUE(parse_cnf(text, &f, &error)) << error;
    return f;
}

// Vertices b, c, d of K4 with even charge.
#define K4_REST                                                                 \
    "-1 4 5 0\n1 -4 5 0\n1 4 -5 0\n-1 -4 -5 0\n-2 4 6 0\n2 -4 6 0\n2 4 -6 0\n" \
    "-2 -4 -6 0\n-3 5 6 0\n3 -5 6 0\n3 5 -6 0\n-3 -5 -6 0\n"

// 3 = XOR(1, 2) and 4 = XOR(2, 1) must differ.
const char* const kXorMiter = "p cnf 4 10\n-3 1 2 0\n-3 -1 -2 0\n3 -1 2 0\n3 1 -2 0\n"
                              "-4 2 1 0\n-4 -2 -1 0\n4 -2 1 0\n4 2 -1 0\n3 4 0\n-3 -4 0\n";

struct EdgeCase {
    const char* name;
    const char* cnf;
    Verdict decided;          // what satprep decides alone, or Unknown: not asked
    int64_t PrepStats::*stat; // a count that must be positive, or null
};

const EdgeCase kCases[] = {
    // Every clause goes: the model comes from the map alone.
    {"simplified to the empty formula", "p cnf 4 4\n1 2 0\n-1 3 0\n-3 4 0\n2 -4 0\n", Verdict::Sat,
     &PrepStats::eliminated},
    {"empty clause in the input", "p cnf 2 2\n1 2 0\n0\n", Verdict::Unsat, nullptr},
    // Found by the fuzz target: no literal at all in the input.
    {"only an empty clause", "p cnf 2 2\n0\n", Verdict::Unsat, nullptr},
    {"complementary units", "p cnf 3 3\n1 2 3 0\n2 0\n-2 0\n", Verdict::Unsat, nullptr},
    // 1 -> 2 -> 3 -> -1 -> 4 -> 5 -> 1: 1 and -1 in one component.
    {"equivalence cycle through a complement",
     "p cnf 5 6\n-1 2 0\n-2 3 0\n-3 -1 0\n1 4 0\n-4 5 0\n-5 1 0\n", Verdict::Unsat, nullptr},
    // 1 = 2 = 3 through a cycle: two of them are substituted.
    {"equivalence cycle", "p cnf 6 9\n-1 2 0\n-2 3 0\n-3 1 0\n1 4 5 0\n-1 -4 6 0\n2 -5 -6 0\n"
                          "-3 4 -6 0\n4 5 6 0\n-4 -5 -6 0\n", Verdict::Unknown, &PrepStats::substituted},
    // Variable 3 is in no clause: the extended model still gives it a value.
    {"variable in no clause", "p cnf 6 5\n1 2 0\n-1 -2 4 0\n2 4 5 0\n-4 -5 1 0\n-2 -4 -5 6 0\n",
     Verdict::Unknown, nullptr},
    {"duplicate literals", "p cnf 4 4\n1 1 2 0\n-1 2 2 0\n1 -2 -2 0\n-1 -2 -1 0\n", Verdict::Unsat,
     &PrepStats::duplicateLits},
    {"tautologies", "p cnf 4 3\n3 -3 4 0\n1 -1 0\n-4 0\n", Verdict::Sat, &PrepStats::tautologies},
    {"duplicate clauses", "p cnf 3 4\n1 2 3 0\n3 2 1 0\n-1 -2 0\n-1 -2 0\n", Verdict::Unknown,
     &PrepStats::subsumed},
    // 3 = AND(1, 2) and 4 = AND(2, 1), both read: the outputs merge, the
    // model gives 4 the value of 3.
    {"AND gates with the same inputs", "p cnf 6 9\n-3 1 0\n-3 2 0\n3 -1 -2 0\n-4 2 0\n-4 1 0\n4 -2 -1 0\n"
                                       "3 4 5 0\n-4 -5 6 0\n-3 -6 0\n", Verdict::Unknown, &PrepStats::congruent},
    {"XOR gates with the same inputs, outputs differ", kXorMiter, Verdict::Unsat, &PrepStats::congruent},
    // Tseitin parity on K4 (edges 1=ab 2=ac 3=ad 4=bc 5=bd 6=cd), vertex a
    // odd: the sum of all four constraints is 0 = 1. Summing cancels shared
    // edges, so the proof splits on them.
    {"parity of K4, odd", "p cnf 6 16\n1 2 3 0\n1 -2 -3 0\n-1 2 -3 0\n-1 -2 3 0\n" K4_REST, Verdict::Unsat,
     &PrepStats::xorSums},
    {"parity of K4, even", "p cnf 6 16\n-1 2 3 0\n1 -2 3 0\n1 2 -3 0\n-1 -2 -3 0\n" K4_REST, Verdict::Sat,
     &PrepStats::xorSums},
};

TEST(SatprepEdgeCases, TableOfFormulas) {
    for (const EdgeCase& c : kCases) {
        for (bool binary : {false, true}) {
            PrepRun r;
            std::string fault = round_trip(parse(c.cnf), binary, &r);
            EXPECT_EQ(fault, "") << c.name;
            if (c.decided != Verdict::Unknown) {
                EXPECT_EQ(r.verdict, c.decided) << c.name;
            }
            if (c.stat) {
                EXPECT_GT(r.stats.*c.stat, 0) << c.name;
            }
        }
    }
}

// A loaded formula, as the phases see it, with its proof collected.
struct Loaded {
    Prep p;
    std::string proof;
    explicit Loaded(const char* cnf) {
        p.proof.sink = &proof;
        prep_load(&p, parse(cnf));
        p.stepLimit = 1 << 20;
        p.deadline = 1e300;
    }
};

// x = AND(a, b) used by four other clauses: resolving only gate against
// non-gate clauses gives 6 resolvents for its 7 clauses, where plain
// distribution gives 9 and would keep it.
TEST(SatprepEdgeCases, VariableEliminatedFromAGate) {
    Loaded l("p cnf 7 7\n-1 2 0\n-1 3 0\n1 -2 -3 0\n1 4 5 0\n1 -4 6 0\n-1 5 7 0\n-1 -6 -7 0\n");
    std::vector<uint32_t> gate;
    EXPECT_EQ(find_gate(&l.p, 1, &gate), GateKind::And);
    EXPECT_EQ(gate.size(), 3u);
    ASSERT_TRUE(eliminate_variable(&l.p, 1));
    EXPECT_EQ(l.p.stats.resolvents, 6);
    EXPECT_EQ(l.p.stats.andGates, 1);
}

TEST(SatprepEdgeCases, XorAndIfThenElseGates) {
    // 1 = 2 xor 3, and 1 = (2 ? 3 : 4).
    Loaded x("p cnf 5 7\n1 2 3 0\n1 -2 -3 0\n-1 2 -3 0\n-1 -2 3 0\n1 4 5 0\n-1 4 -5 0\n1 -4 0\n");
    Loaded i("p cnf 6 7\n-1 -2 3 0\n-1 2 4 0\n1 -2 -3 0\n1 2 -4 0\n1 5 6 0\n-1 -5 6 0\n-1 5 -6 0\n");
    std::vector<uint32_t> gate;
    EXPECT_EQ(find_gate(&x.p, 1, &gate), GateKind::Xor);
    EXPECT_EQ(gate.size(), 4u);
    EXPECT_EQ(find_gate(&i.p, 1, &gate), GateKind::IfThenElse);
    EXPECT_EQ(gate.size(), 4u);
}

// Congruence alone: the outputs' equivalence goes in (for XOR gates through a
// case split in the proof), substitution then meets the miter's clauses.
TEST(SatprepEdgeCases, GatesWithTheSameInputsMerge) {
    const char* andMiter = "p cnf 4 8\n-3 1 0\n-3 2 0\n3 -1 -2 0\n-4 2 0\n-4 1 0\n4 -2 -1 0\n3 4 0\n-3 -4 0\n";
    for (const char* cnf : {andMiter, kXorMiter}) {
        Loaded l(cnf);
        ASSERT_TRUE(merge_congruent_gates(&l.p)) << cnf;
        EXPECT_EQ(l.p.stats.congruent, 1) << cnf;
        EXPECT_FALSE(l.p.unsat);
        substitute_equivalences(&l.p);
        EXPECT_TRUE(l.p.unsat) << cnf;
        proof_flush(&l.p);
        EXPECT_EQ(proof_problem(parse(cnf), l.proof), "") << cnf;
    }
}

// Parity formulas too large for brute force: the odd one on 40 vertices is
// summed out to the empty clause with a proof that checks; the even ones on
// 80 vertices would need sums over more than 14 variables, so the phase
// leaves them to bounded elimination instead of stopping half-way with
// constraints of thousands of clauses (seed 2 did before the plan was kept).
TEST(SatprepEdgeCases, XorSumsOnlyWhenThePlanFits) {
    struct Case { const char* family; int size; uint64_t seed; Verdict decided; };
    const Case cases[] = {{"parity-odd", 40, 1, Verdict::Unsat},
                          {"parity-even", 80, 1, Verdict::Unknown},
                          {"parity-even", 80, 2, Verdict::Unknown}};
    for (const Case& c : cases) {
        GeneratedCnf g;
        std::string error;
        ASSERT_TRUE(generate_family(c.family, c.size, c.seed, &g, &error)) << error;
        PrepRun r;
        satprep_run(g.formula, 10, true, &r);
        EXPECT_EQ(r.verdict, c.decided) << c.family << " seed " << c.seed;
        if (c.decided == Verdict::Unsat) {
            EXPECT_GT(r.stats.xorSums, 0);
            EXPECT_EQ(proof_problem(g.formula, r.proof), "");
        } else {
            EXPECT_EQ(r.stats.xorSums, 0) << c.family << " seed " << c.seed;
            EXPECT_LE(clause_count(r.output), clause_count(g.formula)) << c.family << " seed " << c.seed;
        }
    }
}

// Eliminating 1 gives the unit 2, which propagates into the empty clause:
// the proof must carry each unit before the step that uses it.
TEST(SatprepEdgeCases, UnitsFoundDuringElimination) {
    const char* cnf = "p cnf 3 4\n1 2 0\n-1 2 0\n-2 3 0\n-2 -3 0\n";
    Loaded l(cnf);
    ASSERT_TRUE(eliminate_variable(&l.p, 1));
    EXPECT_TRUE(l.p.unsat);
    EXPECT_GE(l.p.stats.fixed, 1);
    proof_flush(&l.p);
    EXPECT_EQ(proof_problem(parse(cnf), l.proof), "");
}

// No resolvent longer than the limit: resolving the 24-literal clause on 1
// would give 25 literals, so 1 stays; with a shorter clause it goes.
TEST(SatprepEdgeCases, ClausesOverTheLengthLimit) {
    auto formula = [](int longest) {
        std::string cnf = "p cnf 26 3\n";
        for (int v = 2; v <= longest; ++v) cnf += std::to_string(v) + " ";
        return cnf + "1 0\n-1 25 26 0\n-1 -25 -26 0\n";
    };
    Loaded tooLong(formula(24).c_str()), fits(formula(12).c_str());
    EXPECT_FALSE(eliminate_variable(&tooLong.p, 1));
    EXPECT_TRUE(eliminate_variable(&fits.p, 1));
    EXPECT_EQ(round_trip(parse(formula(24).c_str()), false), "");
}

}  // namespace
