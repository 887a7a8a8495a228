// Two formulas in one process: each search lives in its own record, so two
// searches run side by side, a round of one after a round of the other,
// exactly as each runs alone, and both answers are right; each writes its
// own proof and prints in its own output form.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cnf_formula.h"
#include "drat_check.h"
#include "driver.h"
#include "run_crandelvox.h"
#include "setup.h"
#include "verify.h"
#include "literal_codes.h"

namespace {

using Clauses = std::vector<std::vector<int32_t>>; // input literals

// The pigeons-in-holes formula: n + 1 pigeons, n holes. Unsatisfiable.
Clauses Pigeons(int32_t n) {
    auto var = [n](int32_t pigeon, int32_t hole) { return pigeon * n + hole + 1; };
    Clauses cls;
    for (int32_t p = 0; p <= n; ++p) {
        cls.emplace_back();
        for (int32_t h = 0; h < n; ++h) cls.back().push_back(var(p, h));
    }
    for (int32_t h = 0; h < n; ++h)
        for (int32_t p = 0; p <= n; ++p)
            for (int32_t q = p + 1; q <= n; ++q) cls.push_back({-var(p, h), -var(q, h)});
    return cls;
}

// Random 3-clauses over distinct variables (the reader would merge repeats)
// that a hidden assignment satisfies. Satisfiable.
Clauses Planted(int32_t nb_var, int32_t nb_cl, uint64_t seed) {
    auto next = [&seed](uint32_t n) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int32_t>((seed >> 33) % n);
    };
    std::vector<bool> hidden(static_cast<size_t>(nb_var) + 1);
    for (int32_t v = 1; v <= nb_var; ++v) hidden[v] = next(2) == 1;
    Clauses cls;
    while (static_cast<int32_t>(cls.size()) < nb_cl) {
        std::vector<int32_t> c;
        bool sat = false;
        for (int k = 0; k < 3; ++k) {
            int32_t v = next(static_cast<uint32_t>(nb_var)) + 1;
            while ((k > 0 && std::abs(c[0]) == v) || (k > 1 && std::abs(c[1]) == v))
                v = next(static_cast<uint32_t>(nb_var)) + 1;
            const bool positive = next(2) == 1;
            c.push_back(positive ? v : -v);
            sat = sat || hidden[v] == positive;
        }
        if (sat) cls.push_back(c);
    }
    return cls;
}

// A formula as the reader leaves it, set up in its own record.
struct Search {
    St_dnf dnf{};
    CHpGNO83 ch;
    SearchTotals totals{};
    bool running = true;

    Search(int32_t nb_var, const Clauses& clauses, int32_t strategy) {
        size_t codes = 0;
        for (const auto& c : clauses) codes += c.size();
        dnf.lits = static_cast<int32_t*>(std::malloc((codes + 1) * sizeof(int32_t)));
        dnf.cl_begin = static_cast<int32_t**>(std::malloc((clauses.size() + 2) * sizeof(int32_t*)));
        int32_t* w = dnf.lits;
        for (size_t i = 0; i < clauses.size(); ++i) {
            dnf.cl_begin[i] = w;
            for (int32_t lit : clauses[i]) *w++ = lit_code(lit);
        }
        dnf.cl_begin[clauses.size()] = w;
        dnf.nb_var = nb_var;
        dnf.nb_cl = static_cast<int32_t>(clauses.size());
        dnf.backtrack_limit = 100000;
        dnf.run_time_limit = 100000;
        dnf.strategy = strategy;
        set_up_search(&dnf, &ch);
        totals.max_cnf = ch.nb_cub;
    }
    ~Search() {
        proof_close(&ch.proof); // after end_run, already closed
        free_memO83(&ch);
        std::free(dnf.var_level);
    }
    void Round() {
        if (running) running = search_round(&dnf, &ch, &totals);
    }
    void Finish() {
        while (running) Round();
    }
};

// The clauses as the proof checker reads a formula.
CnfFormula AsFormula(int32_t nb_var, const Clauses& clauses) {
    CnfFormula f;
    f.varsNum = nb_var;
    f.declaredClauses = static_cast<int>(clauses.size());
    for (const auto& c : clauses) {
        f.lits.insert(f.lits.end(), c.begin(), c.end());
        f.clauseStart.push_back(static_cast<uint32_t>(f.lits.size()));
    }
    return f;
}

// The model in var_activity (0 true, 1 false, 2 free) against the input.
bool ModelSatisfies(const CHpGNO83& ch, const Clauses& clauses) {
    for (const auto& c : clauses) {
        bool sat = false;
        for (int32_t lit : c) {
            const int32_t value = ch.codes.var_activity[(lit > 0 ? lit : -lit) - 1];
            sat = sat || (lit > 0 ? value == 0 : value == 1);
        }
        if (!sat) return false;
    }
    return true;
}

TEST(CrandelvoxTwoRecords, InterleavedSearchesRunAsAloneAndBothAnswer) {
    const Clauses unsat = Pigeons(5);
    const Clauses sat = Planted(150, 630, 11);
    for (int32_t strategy : {0, 1, 3, 4}) {
        SCOPED_TRACE(strategy);
        Search alone_a(30, unsat, strategy), alone_b(150, sat, strategy);
        alone_a.Finish();
        alone_b.Finish();
        ASSERT_EQ(alone_a.ch.result, 1);
        ASSERT_EQ(alone_b.ch.result, 0);

        Search a(30, unsat, strategy), b(150, sat, strategy);
        int32_t rounds = 0;
        while (a.running || b.running) {
            a.Round();
            b.Round();
            ++rounds;
        }
        EXPECT_GT(rounds, 1); // the searches really took turns
        EXPECT_EQ(a.ch.result, 1);
        ASSERT_EQ(b.ch.result, 0);
        EXPECT_TRUE(ModelSatisfies(b.ch, sat));
        EXPECT_EQ(IsCorrectO85_rs(&b.ch), 1);
        for (auto [x, y] : {std::pair{&a, &alone_a}, std::pair{&b, &alone_b}}) {
            EXPECT_EQ(x->ch.nb_backtracks, y->ch.nb_backtracks);
            EXPECT_EQ(x->ch.nb_nodes, y->ch.nb_nodes);
            EXPECT_EQ(x->ch.nb_iterations, y->ch.nb_iterations);
            EXPECT_EQ(x->ch.nb_cub, y->ch.nb_cub);
        }
    }
}

// Two refutations in one process, their rounds taken in turn, one writing a
// text proof and printing only the status line, the other a binary proof
// and its statistics as comment lines: each proof checks against its own
// formula, and each output names its own proof file only.
TEST(CrandelvoxTwoRecords, EachSearchWritesItsOwnProofInItsOwnForm) {
    const std::string base = testing::TempDir() + "crandelvox_two_" + std::to_string(getpid());
    struct Leg {
        int32_t nb_var;
        Clauses clauses;
        int32_t strategy;
        RunOptions options;
        std::string path;
        std::string expected_out; // the whole output, or its end
    };
    const std::string path_a = base + "_a.drat", path_b = base + "_b.drat";
    Leg legs[2] = {
        {30, Pigeons(5), 0, {2, path_a.c_str(), 0}, path_a, "s UNSATISFIABLE\n"},
        {20, Pigeons(4), 3, {3, path_b.c_str(), 1}, path_b,
         "\nc proof         = " + path_b + " (binary DRAT)\ns UNSATISFIABLE\n"},
    };
    Search a(legs[0].nb_var, legs[0].clauses, legs[0].strategy);
    Search b(legs[1].nb_var, legs[1].clauses, legs[1].strategy);
    Search* searches[2] = {&a, &b};
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(proof_open(&searches[i]->ch.proof, legs[i].path.c_str(),
                               legs[i].options.proof_binary));
    while (a.running || b.running) {
        a.Round();
        b.Round();
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        testing::internal::CaptureStdout();
        const int status = end_run(&searches[i]->ch, &legs[i].options, &searches[i]->totals, 0.0);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 20);
        EXPECT_FALSE(searches[i]->ch.proof.on); // closed by the run's end
        if (i == 0)
            EXPECT_EQ(out, legs[i].expected_out);
        else
            EXPECT_TRUE(out.ends_with(legs[i].expected_out)) << out;
        EXPECT_EQ(out.find(legs[1 - i].path), std::string::npos) << out;

        const DratResult d = check_drat(AsFormula(legs[i].nb_var, legs[i].clauses),
                                        ReadWholeFile(legs[i].path), DratMode::Forward);
        EXPECT_TRUE(d.verified) << d.problem << "\n" << drat_summary(d);
        EXPECT_EQ(d.binary, legs[i].options.proof_binary == 1);
        EXPECT_GT(d.additions, 1); // learned clauses, not the empty clause alone
        EXPECT_EQ(d.unmatchedDeletions, 0);
        std::remove(legs[i].path.c_str());
    }
}

} // namespace
