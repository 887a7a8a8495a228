// The reader: what it stores for well-formed files (read in-process), and
// every failure message and exit status (run through the program).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "crandelvox.h"
#include "run_crandelvox.h"

namespace {

using Clauses = std::vector<std::vector<int32_t>>;

struct ReadResult {
    bool failed;
    St_dnf dnf;
    Clauses clauses;
    std::vector<int32_t> levels;
};

ReadResult Read(const std::string& path) {
    ReadResult r{};
    r.failed = raspok_dnf(path.c_str(), &r.dnf);
    if (r.failed) return r;
    for (int32_t i = 0; i < r.dnf.nb_cl; ++i)
        r.clauses.emplace_back(r.dnf.cl_begin[i], r.dnf.cl_begin[i + 1]);
    if (r.dnf.nb_var_level) r.levels.assign(r.dnf.var_level, r.dnf.var_level + r.dnf.nb_var_level);
    std::free(r.dnf.lits);
    std::free(r.dnf.cl_begin);
    std::free(r.dnf.var_level);
    return r;
}

TEST(CrandelvoxReader, LiteralCodes) {
    EXPECT_EQ(lit_code(1), 0);
    EXPECT_EQ(lit_code(-1), 1);
    EXPECT_EQ(lit_code(3), 4);
    EXPECT_EQ(lit_code(-3), 5);
    EXPECT_EQ(code_compl(4), 5);
    EXPECT_EQ(code_var(5), 2);
}

struct StoredCase {
    const char* file;
    int32_t nb_var;
    Clauses clauses;
};

// Each file's clauses as codes (v -> 2v-2, -v -> 2v-1), in file order.
const StoredCase kStored[] = {
    {"basic.cnf", 3, {{0, 3}, {2, 4}}},
    // 1 1 2 | 1 -1 2 | 1 -1 1 (dropped) | -3 -3
    {"repeated_literals.cnf", 3, {{0, 2}, {0, 1, 2}, {5}}},
    // every 0 token ends a clause, also in the middle of a line
    {"two_clauses_one_line.cnf", 4, {{0, 2}, {4, 6}, {1, 3}}},
    // +3 05 -0 | 0002 -004 0 | 1 (next line) -5 0
    {"literal_tokens.cnf", 5, {{4, 8}, {2, 7}, {0, 9}}},
    // comments (c and 0xF1) before the problem line and inside a clause, CRLF line ends
    {"comments_crlf.cnf", 4, {{0, 2, 5}, {6, 1}, {2, 4}}},
    // fewer clauses than announced is legal
    {"fewer_clauses.cnf", 4, {{0, 2}, {1, 4}, {6}}},
    {"percent_end.cnf", 3, {{0, 2}, {2, 4}}},
    // an empty clause is kept, with no codes
    {"empty_clause.cnf", 3, {{0, 2}, {}, {5}}},
    {"no_clauses.cnf", 2, {}},
};

TEST(CrandelvoxReader, StoresTheClausesOfTheFile) {
    for (const StoredCase& c : kStored) {
        SCOPED_TRACE(c.file);
        ReadResult r = Read(CrandelvoxFixture(c.file));
        ASSERT_FALSE(r.failed);
        EXPECT_EQ(r.dnf.nb_var, c.nb_var);
        EXPECT_EQ(r.dnf.nb_cl, static_cast<int32_t>(c.clauses.size()));
        EXPECT_EQ(r.clauses, c.clauses);
        EXPECT_EQ(r.dnf.nb_var_level, 0);
    }
}

TEST(CrandelvoxReader, LevelSection) {
    ReadResult r = Read(CrandelvoxFixture("levels.cnf"));
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.clauses, (Clauses{{0, 2}, {5, 6, 8}}));
    EXPECT_EQ(r.dnf.nb_var_level, 7);
    EXPECT_EQ(r.levels, (std::vector<int32_t>{0, 3, 9, 0, 2, 4, 1}));
    EXPECT_EQ(r.dnf.nb_zero_level, 2);
    EXPECT_EQ(max_glu, 9);

    // A negative value reads as 0, missing values are 0, a comment line is skipped.
    r = Read(CrandelvoxFixture("levels_partial.cnf"));
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.levels, (std::vector<int32_t>{4, 0, 7, 0, 0}));
    EXPECT_EQ(r.dnf.nb_zero_level, 3);
    EXPECT_EQ(max_glu, 7);
}

// A problem line that announces far more clauses than the file holds makes
// the first literal store too small; the store must grow and keep every code.
TEST(CrandelvoxReader, LiteralStoreGrows) {
    std::string path = testing::TempDir() + "crandelvox_grow.cnf";
    {
        std::ofstream f(path);
        f << "p cnf 10 100000\n";
        for (int i = 0; i < 3000; ++i) {
            for (int v = 1; v <= 10; ++v) f << ((v + i) % 3 ? v : -v) << ' ';
            f << "0\n";
        }
    }
    ReadResult r = Read(path);
    std::remove(path.c_str());
    ASSERT_FALSE(r.failed);
    ASSERT_EQ(r.dnf.nb_cl, 3000);
    for (int i = 0; i < 3000; ++i) {
        std::vector<int32_t> expected;
        for (int v = 1; v <= 10; ++v) expected.push_back(2 * v - 2 + ((v + i) % 3 ? 0 : 1));
        ASSERT_EQ(r.clauses[i], expected) << "clause " << i;
    }
}

struct FailureCase {
    const char* file;
    const char* message;
};

// Failures the reader names itself; the message is exact and nothing goes to stdout.
const FailureCase kNamedFailures[] = {
    {"err_empty.cnf", "DNF is empty\n"},
    {"err_two_bytes.cnf", "the CNF is empty (not opened?)\n"},
    {"err_leading_blank.cnf", "it does not look like a CNF formula!"},
    {"err_var_count_digits.cnf", "the number of variables (12345678901) is too large\n"},
    {"err_clause_count_field.cnf", "the number of clauses is too large (legth >= 10)\n"},
    {"err_literal_digits.cnf", "\nthe value of a literal (2147483647)is too large\n"},
    {"err_level_word.cnf", "\n level is too large"},
};

// Malformed input the reader has no message for.
const char* const kFormatErrors[] = {
    "fmt_var_exceeds.cnf",         "fmt_letter_token.cnf",        "fmt_lone_minus.cnf",
    "fmt_dot_token.cnf",           "fmt_slash_in_token.cnf",      "fmt_digits_then_letter.cnf",
    "fmt_ends_in_clause.cnf",      "fmt_ends_in_problem_line.cnf", "fmt_no_problem_line.cnf",
    "fmt_no_counts.cnf",           "fmt_too_many_clauses.cnf",    "fmt_extra_clause_same_line.cnf",
    "fmt_too_many_levels.cnf",     "fmt_percent_in_clause.cnf",   "fmt_junk_after_last_clause.cnf",
};

TEST(CrandelvoxReader, FailureMessagesAndStatus) {
    for (const FailureCase& c : kNamedFailures) {
        SCOPED_TRACE(c.file);
        CrandelvoxRun r = RunCrandelvox({CrandelvoxFixture(c.file)});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
    }
    for (const char* file : kFormatErrors) {
        SCOPED_TRACE(file);
        CrandelvoxRun r = RunCrandelvox({CrandelvoxFixture(file)});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "input file format error\n");
        EXPECT_EQ(r.out, "");
    }
    std::string missing = CrandelvoxFixture("no_such_file.cnf");
    CrandelvoxRun r = RunCrandelvox({missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cannot open file " + missing + "\n");
    // A directory can be examined and opened but not read.
    r = RunCrandelvox({FIXTURES_DIR});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("cannot open file ") + FIXTURES_DIR + "\n");
}

#if !defined(__SANITIZE_ADDRESS__)
// Under a 1 GB address-space limit the reader cannot have the marker array of
// half a billion variables, and set-up cannot have the per-code arrays of 50
// million. (Not run under the address sanitizer, which reserves far more
// address space for itself.)
TEST(CrandelvoxReader, NoMemory) {
    for (const char* file : {"huge_var_count.cnf", "setup_no_memory.cnf"}) {
        SCOPED_TRACE(file);
        std::string cmd = std::string("ulimit -v 1000000; exec ") + CRANDELVOX_BIN + " " +
                          CrandelvoxFixture(file) + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char chunk[256];
        for (size_t n; (n = fread(chunk, 1, sizeof chunk, p)) > 0;) out.append(chunk, n);
        int st = pclose(p);
        ASSERT_TRUE(WIFEXITED(st));
        EXPECT_EQ(WEXITSTATUS(st), 1);
        EXPECT_EQ(out, "no memory");
    }
}
#endif

} // namespace
