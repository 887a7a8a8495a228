// Two formulas in one process: each search lives in its own record, so two
// searches run side by side, a round of one after a round of the other,
// exactly as each runs alone, and both answers are right.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "driver.h"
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

} // namespace
