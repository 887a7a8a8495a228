// The reader on real files: what it keeps (through the library routine) and
// how it rejects malformed input (through the program).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cnf.h"
#include "reader.h"
#include "run_velmora.h"

namespace {

using Clauses = std::vector<std::vector<int32_t>>;

struct ReadResult {
    bool ok;
    int32_t varsNum;
    uint32_t clsNum;
    size_t poolSize;
    bool hasEmptyCls;
    Clauses clauses;
};

ReadResult ReadFile(const std::string &path) {
    ReadResult r{};
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) {
        ADD_FAILURE() << "cannot open " << path;
        return r;
    }
    ClsList list;
    r.ok = ReadFromFileNoTcl(f, path.c_str(), &list);
    fclose(f);
    r.varsNum = list.varsNum;
    r.clsNum = list.clsNum;
    r.poolSize = list.poolSize;
    r.hasEmptyCls = list.hasEmptyCls;
    std::vector<int32_t> cur;
    for (size_t i = 0; i < list.litsLen; i++) {
        if (list.lits[i] == 0) {
            r.clauses.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(list.lits[i]);
        }
    }
    EXPECT_TRUE(cur.empty()) << "list does not end with a terminator";
    FreeClsList(&list);
    return r;
}

size_t PoolSizeOf(const Clauses &cls) {
    size_t size = 0;
    for (const auto &c : cls)
        if (c.size() >= 2) size += InputClauseBlockSize(uint32_t(c.size()));
    return size;
}

struct KeptCase {
    const char *file;
    int32_t varsNum;
    Clauses clauses;
};

TEST(Reader, KeepsTheFormulaOfTheFile) {
    const KeptCase cases[] = {
        {"tiny.cnf", 3, {{1, -2}, {2, 3}}},
        // CR, VT, FF and tab separate tokens like blanks.
        {"crlf.cnf", 3, {{1, -2}, {2, 3}}},
        {"vt_ff_tab.cnf", 3, {{1, -2}, {2, 3}}},
        // Every "0" ends a clause, also in the middle of a line.
        {"several_per_line.cnf", 4, {{1, 2}, {3, 4}, {-1}}},
        {"split_clause.cnf", 3, {{1, 2, 3}}},
        // A comment line and an empty line inside a clause that spans lines.
        {"comment_inside_clause.cnf", 3, {{1, 2, 3}}},
        // "%" ends the clause section; the "0" after it is not an empty clause.
        {"percent_trailer.cnf", 3, {{1, 2}, {-3}}},
        {"percent_trailer_blank_lines.cnf", 3, {{1, 2}, {-3}}},
        // Blanks and tabs may stand before comments, the problem line and clauses.
        {"leading_blanks.cnf", 3, {{1, -2}, {2, 3}}},
        {"empty_clause.cnf", 2, {{1, 2}, {}}},
        // Repeats count once; a clause with a literal and its complement is dropped.
        {"repeat_and_tautology.cnf", 3, {{2, 3}, {2}}},
        {"complementary_units.cnf", 3, {{3}, {-3}}},
        // Past 16 literals repeats and complements are found by marks.
        {"repeat_after_sixteen.cnf",
         20,
         {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, -20, 18}, {-1, -2}}},
        {"literal_equals_count.cnf", 4, {{-4, 1}}},
        {"zero_zero.cnf", 0, {}},
        {"zero_clauses.cnf", 5, {}},
        // The clause count of the problem line is not checked.
        {"more_clauses_than_declared.cnf", 3, {{1, 2}, {-1, -2}, {3}}},
        {"no_final_newline.cnf", 2, {{1, 2}}},
    };
    for (const KeptCase &c : cases) {
        ReadResult r = ReadFile(VelmoraFixture(c.file));
        ASSERT_TRUE(r.ok) << c.file;
        EXPECT_EQ(r.varsNum, c.varsNum) << c.file;
        EXPECT_EQ(r.clauses, c.clauses) << c.file;
        EXPECT_EQ(r.clsNum, c.clauses.size()) << c.file;
        EXPECT_EQ(r.poolSize, PoolSizeOf(c.clauses)) << c.file;
        bool hasEmpty = false;
        for (const auto &cl : c.clauses)
            hasEmpty |= cl.empty();
        EXPECT_EQ(r.hasEmptyCls, hasEmpty) << c.file;
    }
}

// A clause longer than any buffer and a physical line several read chunks
// long are read whole.
TEST(Reader, LongClausesAndLinesAreReadWhole) {
    char path[] = "/tmp/velmora_long_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE *f = fdopen(fd, "w");
    const int32_t n = 400000; // about 3 MB on one line
    fprintf(f, "p cnf %d 3\n", n);
    Clauses expected(3);
    for (int32_t v = 1; v <= n; v++) {
        fprintf(f, "%d ", v % 2 ? v : -v);
        expected[0].push_back(v % 2 ? v : -v);
    }
    fprintf(f, "0 7 -8 0\n");
    expected[1] = {7, -8};
    for (int32_t v = n; v > n - 5000; v--) { // one clause over 5000 lines
        fprintf(f, "%d\n", v);
        expected[2].push_back(v);
    }
    fprintf(f, "0\n");
    fclose(f);
    ReadResult r = ReadFile(path);
    remove(path);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.clauses, expected);
    EXPECT_EQ(r.poolSize, PoolSizeOf(expected));
}

struct ErrorCase {
    const char *file;
    const char *message; // after "c <path>:"
};

// Malformed input: one "c file:line: fault" line after the parameter echo, no
// status line, exit status 25.
TEST(Reader, RejectsMalformedInput) {
    const ErrorCase cases[] = {
        {"err_var_exceeds.cnf", "2: literal 4 exceeds the variable count 3"},
        {"err_not_integer.cnf", "2: \"x\" is not an integer"},
        {"err_trailing_letters.cnf", "2: \"2a\" is not an integer"},
        {"err_minus_zero.cnf", "2: \"-0\" is not a literal"},
        {"err_no_terminating_zero.cnf", "3: last clause has no terminating 0"},
        {"err_open_clause_at_percent.cnf", "3: last clause has no terminating 0"},
        // Clauses after the "%" end line would be lost.
        {"err_clause_after_percent.cnf",
         "4: \"-1 0\" after the \"%\" end line (only \"0\" and blank lines may follow it)"},
        {"err_clause_after_percent_trailer.cnf",
         "5: \"-1 0\" after the \"%\" end line (only \"0\" and blank lines may follow it)"},
        {"err_clause_before_problem_line.cnf", "2: clause before the problem line"},
        {"err_no_problem_line.cnf", "2: no problem line \"p cnf VARIABLES CLAUSES\" in the file"},
        {"err_negative_vars.cnf", "1: negative count on the problem line"},
        {"err_negative_clauses.cnf", "1: negative count on the problem line"},
        {"err_short_problem_line.cnf",
         "1: malformed problem line, expected \"p cnf VARIABLES CLAUSES\""},
        {"err_second_problem_line.cnf", "3: second problem line"},
    };
    for (const ErrorCase &c : cases) {
        std::string path = VelmoraFixture(c.file);
        VelmoraRun r = RunVelmora({path});
        EXPECT_EQ(r.status, 25) << c.file;
        std::vector<std::string> lines = SplitLines(r.out);
        ASSERT_EQ(lines.size(), 9u) << c.file << "\n" << r.out;
        EXPECT_EQ(lines[8], "c " + path + ":" + c.message) << c.file;
        for (const std::string &l : lines)
            EXPECT_NE(l.rfind("s ", 0), 0u) << c.file;
        // The library routine agrees and leaves no list behind.
        FILE *f = fopen(path.c_str(), "rb");
        ClsList list;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(ReadFromFileNoTcl(f, path.c_str(), &list)) << c.file;
        testing::internal::GetCapturedStdout();
        fclose(f);
        EXPECT_EQ(list.lits, nullptr);
        EXPECT_EQ(list.clsNum, 0u);
    }
}

// A path that opens but cannot be read (a directory) is an input error too.
TEST(Reader, UnreadableInput) {
    std::string dir = std::string(FIXTURES_DIR) + "/velmora";
    VelmoraRun r = RunVelmora({dir});
    EXPECT_EQ(r.status, 25);
    std::vector<std::string> lines = SplitLines(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "c " + dir + ": read error (Is a directory)");
}

} // namespace
