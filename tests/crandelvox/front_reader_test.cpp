// The reader: what it stores for well-formed files (read in-process), and
// every failure message and exit status (run through the program).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "reader.h"
#include "store.h"
#include "run_crandelvox.h"

namespace {

using Clauses = std::vector<std::vector<int32_t>>;

struct ReadResult {
    bool failed;
    St_dnf dnf;
    Clauses clauses;
    std::vector<int32_t> levels;
};

ReadResult Read(const std::string &path) {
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

struct StoredCase {
    const char *file;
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
    // "%" then "0" and blank lines: the old benchmark-library end
    {"percent_end.cnf", 3, {{0, 2}, {2, 4}}},
    // blanks after the counts; blank lines, a comment and leading blanks before the problem line
    {"problem_line_blanks.cnf", 2, {{0, 3}}},
    {"blank_lines_before_problem.cnf", 3, {{0, 2}, {5}}},
    // a complete last line without its newline
    {"problem_line_no_newline.cnf", 0, {}},
    // an empty clause is kept, with no codes
    {"empty_clause.cnf", 3, {{0, 2}, {}, {5}}},
    {"no_clauses.cnf", 2, {}},
};

TEST(CrandelvoxReader, StoresTheClausesOfTheFile) {
    for (const StoredCase &c : kStored) {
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
    EXPECT_EQ(r.dnf.max_level, 9);

    // A negative value reads as 0, a comment line is skipped; the two values
    // left out are 0 but are no zero levels of the file.
    r = Read(CrandelvoxFixture("levels_partial.cnf"));
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.levels, (std::vector<int32_t>{4, 0, 7, 0, 0}));
    EXPECT_EQ(r.dnf.nb_zero_level, 1);
    EXPECT_EQ(r.dnf.max_level, 7);
}

// A bare "cvar_level" line gives every variable level 0 without making them
// zero levels of the file, so the search is the one of the file without it.
TEST(CrandelvoxReader, EmptyLevelSectionRunsTheSameSearch) {
    auto statistics = [](const std::string &report) {
        size_t from = report.find("\nall_clauses");
        size_t to = report.find("\n\ntime");
        return from == std::string::npos || to == std::string::npos
                   ? report
                   : report.substr(from, to - from);
    };
    for (const char *strategy : {"1", "3"}) {
        SCOPED_TRACE(strategy);
        CrandelvoxRun plain =
            RunCrandelvox({CrandelvoxFixture("php_8_7_unsat.cnf"), "s", strategy});
        CrandelvoxRun bare =
            RunCrandelvox({CrandelvoxFixture("php_8_7_bare_levels.cnf"), "s", strategy});
        EXPECT_EQ(plain.status, 20);
        EXPECT_EQ(bare.status, 20);
        EXPECT_EQ(statistics(bare.out), statistics(plain.out));
    }
}

// A problem line that announces far more clauses than the file holds makes
// the first literal store too small; the store must grow and keep every code.
TEST(CrandelvoxReader, LiteralStoreGrows) {
    std::string path = testing::TempDir() + "crandelvox_grow_" + std::to_string(getpid()) + ".cnf";
    {
        std::ofstream f(path);
        f << "p cnf 10 100000\n";
        for (int i = 0; i < 3000; ++i) {
            for (int v = 1; v <= 10; ++v)
                f << ((v + i) % 3 ? v : -v) << ' ';
            f << "0\n";
        }
    }
    ReadResult r = Read(path);
    std::remove(path.c_str());
    ASSERT_FALSE(r.failed);
    ASSERT_EQ(r.dnf.nb_cl, 3000);
    for (int i = 0; i < 3000; ++i) {
        std::vector<int32_t> expected;
        for (int v = 1; v <= 10; ++v)
            expected.push_back(2 * v - 2 + ((v + i) % 3 ? 0 : 1));
        ASSERT_EQ(r.clauses[i], expected) << "clause " << i;
    }
}

struct FailureCase {
    const char *file;
    const char *message; // as it always was, exactly
    int line;
    const char *detail;  // what was found, on the line after it
};

// Failures the reader names itself: the message, then the file, the line and
// what was found; nothing goes to stdout.
const FailureCase kNamedFailures[] = {
    {"err_empty.cnf", "DNF is empty\n", 1, "the file is empty (0 bytes)"},
    {"err_two_bytes.cnf", "the CNF is empty (not opened?)\n", 1, "the file holds only 2 bytes"},
    {"err_not_dimacs.cnf", "it does not look like a CNF formula!\n", 1,
     "'hello,' where a comment line ('c ...') or the problem line ('p cnf VARIABLES CLAUSES') "
     "should begin"},
    {"err_var_count_digits.cnf", "the number of variables (12345678901) is too large\n", 1,
     "the variable count 12345678901 is above 1073741722, the most this program takes"},
    {"err_var_count_large.cnf", "the number of variables (2000000000) is too large\n", 2,
     "the variable count 2000000000 is above 1073741722, the most this program takes"},
    {"err_clause_count_field.cnf", "the number of clauses is too large (legth >= 10)\n", 1,
     "the clause count 12345678901 is above 2147483645, the most this program takes"},
    {"err_clause_count_large.cnf", "the number of clauses is too large (legth >= 10)\n", 1,
     "the clause count 2147483646 is above 2147483645, the most this program takes"},
    // The message of old shows the clamped value; the line after it, the literal as written.
    {"err_literal_digits.cnf", "\nthe value of a literal (2147483647)is too large\n", 2,
     "the literal '12345678901' has more than ten digits (the variable count is 3)"},
    {"err_literal_digits_negative.cnf", "\nthe value of a literal (2147483647)is too large\n", 5,
     "the literal '-000099999999999' has more than ten digits (the variable count is 3)"},
    {"err_level_word.cnf", "\n level is too large\n", 3,
     "the level value '12345678901...' has more than ten characters"},
};

// Malformed input: the line of the file and what was found, then the line
// scripts match.
struct FormatCase {
    const char *file;
    int line;
    const char *detail;
};
const FormatCase kFormatErrors[] = {
    {"fmt_var_exceeds.cnf", 2, "the literal 4 is above the variable count 3"},
    {"fmt_letter_token.cnf", 2, "'x' is not a literal"},
    {"fmt_lone_minus.cnf", 2, "'-' is not a literal"},
    {"fmt_dot_token.cnf", 2, "'.' is not a literal"},
    {"fmt_slash_in_token.cnf", 2, "'2/' is not a literal"},
    {"fmt_digits_then_letter.cnf", 2, "'2a' is not a literal"},
    {"fmt_ends_in_clause.cnf", 3, "the data ends inside a clause (no final 0)"},
    {"fmt_no_problem_line.cnf", 3, "no problem line ('p cnf VARIABLES CLAUSES') in the file"},
    {"fmt_no_counts.cnf", 1,
     "the problem line should read 'p cnf VARIABLES CLAUSES', found 'p cnf'"},
    {"fmt_too_many_clauses.cnf", 3, "more clauses than the problem line announces"},
    {"fmt_extra_clause_same_line.cnf", 2, "more clauses than the problem line announces"},
    {"fmt_too_many_levels.cnf", 3, "more level values than the 2 variables"},
    {"fmt_percent_in_clause.cnf", 3, "the '%' end line comes inside a clause"},
    {"fmt_after_percent.cnf", 4, "'-1' after the '%' end line"},
    {"fmt_junk_after_last_clause.cnf", 3, "'junk' after the last clause"},
    // the clause would be lost if the line were skipped
    {"fmt_clause_before_problem.cnf", 2, "a clause ('1 ...') before the problem line"},
};

TEST(CrandelvoxReader, FailureMessagesAndStatus) {
    for (const FailureCase &c : kNamedFailures) {
        SCOPED_TRACE(c.file);
        std::string path = CrandelvoxFixture(c.file);
        CrandelvoxRun r = RunCrandelvox({path});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.message + path + ":" + std::to_string(c.line) + ": " + c.detail + "\n");
        EXPECT_EQ(r.out, "");
    }
    for (const FormatCase &c : kFormatErrors) {
        SCOPED_TRACE(c.file);
        std::string path = CrandelvoxFixture(c.file);
        CrandelvoxRun r = RunCrandelvox({path});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, path + ":" + std::to_string(c.line) + ": " + c.detail +
                             "\ninput file format error\n");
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
// half a billion variables (nor of 200 million: the fuzzer's input, whose
// reader once left its blocks behind when the fuzzer trapped the exit), and
// set-up cannot have the per-code arrays of 50 million. (Not run under the
// address sanitizer, which reserves far more address space for itself.)
TEST(CrandelvoxReader, NoMemory) {
    for (const char *file : {"huge_var_count.cnf", "reader_no_memory.cnf", "setup_no_memory.cnf"}) {
        SCOPED_TRACE(file);
        std::string cmd = std::string("ulimit -v 1000000; exec ") + CRANDELVOX_BIN + " " +
                          CrandelvoxFixture(file) + " 2>&1";
        FILE *p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char chunk[256];
        for (size_t n; (n = fread(chunk, 1, sizeof chunk, p)) > 0;)
            out.append(chunk, n);
        int st = pclose(p);
        ASSERT_TRUE(WIFEXITED(st));
        EXPECT_EQ(WEXITSTATUS(st), 1);
        EXPECT_EQ(out, "no memory");
    }
}
#endif

} // namespace
