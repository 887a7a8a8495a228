// The run driver and its report: layout byte for byte, verdicts and exit
// statuses, the limits, the model line and the model check.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver.h"
#include "setup.h"
#include "verify.h"
#include "run_crandelvox.h"
#include "literal_codes.h"

namespace {

// Processor times vary from run to run; everything else is fixed.
std::string MaskTimes(std::string report) {
    size_t at = report.find("time          = ");
    size_t end = report.find(").", at);
    if (at != std::string::npos && end != std::string::npos)
        report.replace(at, end + 2 - at, "time          = T       (db_init = T).");
    return report;
}

std::string Banner(int nb_var, int nb_cl, int two) {
    return "       -------------------------------------------------------\n"
           "      !  Crandelvox: SAT by refuting the negated CNF          !\n"
           "      !                                                       !\n"
           "      !  conflict-learning search over cubes                  !\n"
           "       -------------------------------------------------------\n\n\n"
           "                          Initial cnf\n\n"
           "number of variables = " +
           std::to_string(nb_var) + ", number of clauses = " + std::to_string(nb_cl) +
           " (two=" + std::to_string(two) +
           ")\n"
           "- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -\n"
           "\n                          Statistics";
}

// An empty clause decides the run at set-up: no search, every counter 0.
TEST(CrandelvoxDriver, ReportLayoutOfAnEmptyClause) {
    CrandelvoxRun r = RunCrandelvox({CrandelvoxFixture("empty_clause.cnf")});
    EXPECT_EQ(r.status, 20);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(
        MaskTimes(r.out),
        Banner(3, 3, 1) +
            "\n\nstrategy      =            0       the general purpose decision-making strategy;"
            "\nall_clauses   =            3,      max_cnf_size = 3,final_size = 2;"
            "\nnodes         =            0,      backtracks = 0;"
            "\nchoice_st     =            0,      choice_two = 0;"
            "\ntree_depth    =            0,      proof_depth = 0;"
            "\nBCP_calls     =            0,      assignments_to_variables = 0;"
            "\niterations    =            1,      (triggered_by_unit_conflict_clauses = 0),"
            "\n                                   derived_unit_clauses = 0;"
            "\n\ntime          = T       (db_init = T)."
            "\n\nUNSATISFIABLE          !!\n\n");
}

struct StrategyCase {
    const char *option;
    const char *text;
};

// The strategy line names the strategy in force; the model line lists each
// assigned variable once, ascending, and satisfies every clause of the file.
TEST(CrandelvoxDriver, SatisfiableRunsAndStrategyTexts) {
    const StrategyCase cases[] = {
        {"0", "       the general purpose decision-making strategy;"},
        {"1", "       the decision-making strategy for equivalence\n"
              "                                   checking and other special applications;"},
        {"2", "       the static decision-making strategy;"},
        {"3", "       the decision-making strategy that ignores the\n"
              "                                   chronological ordering of conflict clauses;"},
        {"4", "       undocumented choice  (we charge a penny per\n"
              "                                   clock cycle for using this strategy);"},
    };
    const std::vector<std::vector<int>> clauses = {{1, -2, 3}, {-1, 2},      {2, 3, -4},
                                                   {-3, 4, 5}, {-5, -1, -2}, {1, 2, 3, 4, 5}};
    std::string path = testing::TempDir() + "crandelvox_sat_" + std::to_string(getpid()) + ".cnf";
    {
        std::ostringstream f;
        f << "p cnf 6 " << clauses.size() << "\n";
        for (const auto &c : clauses) {
            for (int lit : c)
                f << lit << ' ';
            f << "0\n";
        }
        FILE *out = std::fopen(path.c_str(), "w");
        std::fputs(f.str().c_str(), out);
        std::fclose(out);
    }
    for (const StrategyCase &c : cases) {
        SCOPED_TRACE(c.option);
        CrandelvoxRun r = RunCrandelvox({path, "s", c.option});
        EXPECT_EQ(r.status, 10);
        EXPECT_NE(r.out.find(std::string("\n\nstrategy      =            ") + c.option + c.text +
                             "\nall_clauses"),
                  std::string::npos);
        size_t at = r.out.find("\n\nSatisfiable          !!\n\nsolution = ");
        ASSERT_NE(at, std::string::npos) << r.out;
        std::string model = r.out.substr(at + 38);
        ASSERT_FALSE(model.empty());
        EXPECT_EQ(model.back(), '\n');
        std::istringstream in(model);
        std::set<int> values;
        int previous = 0;
        for (int lit; in >> lit;) {
            EXPECT_GT(std::abs(lit), previous);
            previous = std::abs(lit);
            values.insert(lit);
        }
        for (const auto &clause : clauses) {
            bool sat = false;
            for (int lit : clause)
                sat |= values.count(lit) > 0;
            EXPECT_TRUE(sat);
        }
    }
    std::remove(path.c_str());
}

TEST(CrandelvoxDriver, VerdictsAndLimits) {
    const std::string php = CrandelvoxFixture("php_8_7_unsat.cnf");
    CrandelvoxRun r = RunCrandelvox({php});
    EXPECT_EQ(r.status, 20);
    EXPECT_NE(r.out.find("\n\nUNSATISFIABLE          !!\n"), std::string::npos);

    // Backtrack limit 0 rounds up to one block of 550, checked between search runs.
    r = RunCrandelvox({php, "b", "0"});
    EXPECT_EQ(r.status, 0);
    const std::string head = "\n\nThe instance has not been solved:  the program has performed ";
    const std::string tail = " backtracks.\nTry to increase the parameter \"backtrack_limit\".\n\n";
    size_t at = r.out.find(head);
    ASSERT_NE(at, std::string::npos) << r.out;
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    std::string count =
        r.out.substr(at + head.size(), r.out.size() - tail.size() - at - head.size());
    EXPECT_GT(std::stoi(count), 550);
    EXPECT_NE(r.out.find(",      backtracks = " + count + ";"), std::string::npos);

    // Time limit 0 stops at the first clock reading that finds time used.
    r = RunCrandelvox({php, "t", "0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(
        r.out.find("\n\nThe instance has not been solved:  the runtime has exceeded  0 sec.\n\n"),
        std::string::npos)
        << r.out;

    // Clauses dropped by the reader are not counted.
    r = RunCrandelvox({CrandelvoxFixture("repeated_literals.cnf")});
    EXPECT_EQ(r.status, 10);
    EXPECT_NE(r.out.find("number of variables = 3, number of clauses = 3 (two=1)"),
              std::string::npos);

    // Level sections under the strategies that read them; levels_large.cnf has
    // levels above the table (scaled down) and one past 32 bits (clamped).
    for (const char *file : {"levels.cnf", "levels_large.cnf"}) {
        for (const char *s : {"1", "3"}) {
            r = RunCrandelvox({CrandelvoxFixture(file), "s", s});
            EXPECT_EQ(r.status, 10) << file << " s " << s;
        }
    }
}

// The first, small database of a small formula holds about 3300 backtracks;
// a run that needs more must be rebuilt once for the full limit and go on.
TEST(CrandelvoxDriver, RebuildsTheFirstDatabase) {
    CrandelvoxRun r = RunCrandelvox({CrandelvoxFixture("php_9_8_unsat.cnf")});
    EXPECT_EQ(r.status, 20);
    EXPECT_NE(r.out.find("\n\nUNSATISFIABLE          !!\n"), std::string::npos);
    size_t at = r.out.find(",      backtracks = ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(std::stoi(r.out.substr(at + 20)), 3300);
}

TEST(CrandelvoxDriver, LastClauseClass) {
    struct ClassCase {
        std::vector<int32_t> last; // codes of the last clause; empty: no clause
        int32_t nb_zero_level;
        int32_t expected;
    };
    const ClassCase cases[] = {
        {{0, 2, 4, 6, 8}, 0, 0}, // no zero levels: always 0
        {{0, 2, 4, 6, 8}, 1, 5}, {{1, 2, 4}, 1, 1}, {{0, 3, 4}, 1, 1},
        {{0, 2, 5}, 1, 2},       {{0, 3}, 1, 2},    {{}, 1, 2},
    };
    for (const ClassCase &c : cases) {
        std::vector<int32_t> codes = c.last;
        int32_t *begin[2] = {codes.data(), codes.data() + codes.size()};
        St_dnf dnf{};
        dnf.cl_begin = begin;
        dnf.nb_cl = c.last.empty() ? 0 : 1;
        dnf.nb_zero_level = c.nb_zero_level;
        EXPECT_EQ(last_clause_class(&dnf), c.expected) << testing::PrintToString(c.last);
    }
}

TEST(CrandelvoxDriver, ElapsedTime) {
    EXPECT_EQ(compute_duration(1234, 1234), 0.0);
    EXPECT_DOUBLE_EQ(compute_duration(1000000, 3500000), 2.5);
    // The 32-bit tick counter wrapped between the readings.
    EXPECT_DOUBLE_EQ(compute_duration(0xFFFFFF00u, 0x100u), 512 / 1000000.0);
}

// The model check reads the cube store and the two-literal lists.
TEST(CrandelvoxDriver, ModelCheck) {
    St_dnf dnf{};
    const std::vector<std::vector<int32_t>> clauses = {{1, 2, -3}, {-1, 3}, {2}};
    dnf.lits = static_cast<int32_t *>(std::malloc(6 * sizeof(int32_t)));
    dnf.cl_begin = static_cast<int32_t **>(std::malloc(5 * sizeof(int32_t *)));
    int32_t *w = dnf.lits;
    for (size_t i = 0; i < clauses.size(); ++i) {
        dnf.cl_begin[i] = w;
        for (int32_t lit : clauses[i])
            *w++ = lit_code(lit);
    }
    dnf.cl_begin[clauses.size()] = w;
    dnf.nb_var = 3;
    dnf.nb_cl = 3;
    dnf.backtrack_limit = 1000;
    CHpGNO83 ch;
    init_CHpO83(3, 3, &ch);
    init_BO83(&dnf, &ch);
    struct ModelCase {
        int32_t values[3]; // 0 true, 1 false, 2 free
        int expected;
    };
    const ModelCase cases[] = {
        {{0, 0, 0}, 1}, {{1, 0, 2}, 1}, // -1 satisfies the two-literal clause, 2 the rest
        {{0, 0, 1}, 0},                 // -1 | 3 false
        {{2, 0, 2}, 0},                 // a free variable satisfies nothing: -1 | 3 false
        {{1, 1, 1}, 0},                 // the unit clause 2 false
    };
    for (const ModelCase &c : cases) {
        for (int v = 0; v < 3; ++v)
            ch.codes.var_activity[v] = c.values[v];
        EXPECT_EQ(IsCorrectO85_rs(&ch), c.expected) << c.values[0] << c.values[1] << c.values[2];
    }
    free_memO83(&ch);
}

} // namespace
