// The formula read is the formula in the file: each fixture's verdict (and
// model) through the whole program changes if the reader loses or invents
// a clause.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "run_velmora.h"

namespace {

using Clauses = std::vector<std::vector<int>>;

// The model of "v " lines: value[v] is +1 or -1, 0 when v is not listed.
std::vector<int> ModelOf(const std::string& out, int varsNum, std::string* error) {
    std::vector<int> value(size_t(varsNum) + 1, 0);
    bool ended = false;
    for (const std::string& line : SplitLines(out)) {
        if (line.rfind("v ", 0) != 0 && line != "v") continue;
        std::istringstream in(line.substr(1));
        for (int lit; in >> lit;) {
            if (ended) *error = "literal after the final 0";
            if (lit == 0) {
                ended = true;
                continue;
            }
            int v = lit < 0 ? -lit : lit;
            if (v > varsNum || value[v] != 0) *error = "bad or repeated literal";
            else value[v] = lit < 0 ? -1 : 1;
        }
    }
    if (!ended) *error = "model does not end with 0";
    return value;
}

struct VerdictCase {
    const char* file;
    int status; // 10 or 20
    int varsNum;
    Clauses clauses; // of a satisfiable file: the model must satisfy each
};

void CheckVerdict(const std::string& path, const VerdictCase& c) {
    VelmoraRun r = RunVelmora({path});
    ASSERT_EQ(r.status, c.status) << c.file << "\n" << r.out;
    int statusLines = 0;
    for (const std::string& l : SplitLines(r.out)) statusLines += l.rfind("s ", 0) == 0;
    EXPECT_EQ(statusLines, 1) << c.file;
    if (c.status != 10) return;
    std::string error;
    std::vector<int> value = ModelOf(r.out, c.varsNum, &error);
    EXPECT_EQ(error, "") << c.file;
    for (int v = 1; v <= c.varsNum; v++) EXPECT_NE(value[v], 0) << c.file << ": " << v << " unset";
    for (const auto& cls : c.clauses) {
        bool sat = false;
        for (int lit : cls) sat |= value[lit < 0 ? -lit : lit] == (lit < 0 ? -1 : 1);
        EXPECT_TRUE(sat) << c.file << ": a clause is false under the model";
    }
}

TEST(Verdict, FixturesReadWhole) {
    const VerdictCase cases[] = {
        {"crlf_unsat.cnf", 20, 2, {}},
        {"several_per_line_unsat.cnf", 20, 2, {}},
        {"comment_inside_clause_unsat.cnf", 20, 2, {}},
        {"empty_clause.cnf", 20, 2, {}},
        {"complementary_units.cnf", 20, 3, {}},
        // The "0" after "%" is not an empty clause.
        {"percent_trailer.cnf", 10, 3, {{1, 2}, {-3}}},
        {"repeat_and_tautology.cnf", 10, 3, {{2, 3}, {2}}},
        {"more_clauses_than_declared.cnf", 10, 3, {{1, 2}, {-1, -2}, {3}}},
        {"literal_equals_count.cnf", 10, 4, {{-4, 1}}},
        {"zero_zero.cnf", 10, 0, {}},
        {"zero_clauses.cnf", 10, 5, {}},
        // Declared variables in no clause are listed too.
        {"declared_unused.cnf", 10, 25, {{1, 2}, {-1, -3}}},
        {"huge_var_count.cnf", 10, 2, {{1, -2}}},
    };
    for (const VerdictCase& c : cases) CheckVerdict(VelmoraFixture(c.file), c);
}

// One clause of 5000 literals on one line, refuted by 5000 unit clauses:
// unsatisfiable only if the long clause is read whole.
TEST(Verdict, LongClauseIsNotDropped) {
    char path[] = "/tmp/velmora_longcls_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE* f = fdopen(fd, "w");
    const int n = 5000;
    fprintf(f, "p cnf %d %d\n", n, n + 1);
    for (int v = 1; v <= n; v++) fprintf(f, "-%d ", v);
    fprintf(f, "0\n");
    for (int v = 1; v <= n; v++) fprintf(f, "%d 0\n", v);
    fclose(f);
    CheckVerdict(path, VerdictCase{"long clause", 20, n, {}});
    remove(path);
}

} // namespace
