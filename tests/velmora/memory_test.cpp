// Running out of memory must end the run as unknown, never crash.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <string>

#include "run_velmora.h"

namespace {

// The address sanitizer reserves far more address space than the limit
// below, so this runs in the plain build only.
#if !defined(__SANITIZE_ADDRESS__)
// Variables declared but in no clause cost nothing: the per-variable
// records stop at the largest variable used, and the model leaves the others
// out once listing them would be huge. (The second file is the fuzzer's
// finding, a carriage return before the problem line.)
TEST(VelmoraMemory, HugeDeclaredVariableCountIsNoCost) {
    struct Case {
        const char *file;
        const char *comment;
        const char *model;
    };
    const Case cases[] = {
        {"huge_var_count.cnf",
         "c variables 3 to 500000000 are in no clause and left out of the model: any value "
         "satisfies",
         nullptr},
        {"declared_2e9_no_clause.cnf",
         "c variables 1 to 2000000000 are in no clause and left out of the model: any value "
         "satisfies",
         "v 0"},
    };
    for (const Case &c : cases) {
        VelmoraRun r = RunVelmora({VelmoraFixture(c.file)}, "ulimit -v 200000; exec ");
        EXPECT_EQ(r.status, 10) << c.file << "\n" << r.out;
        std::vector<std::string> lines = SplitLines(r.out);
        ASSERT_EQ(lines.size(), 13u) << r.out;
        EXPECT_EQ(lines[8], "s SATISFIABLE");
        EXPECT_EQ(lines[9], c.comment);
        if (c.model) {
            EXPECT_EQ(lines[10], c.model);
        }
    }
    // The first file's clause is (1 -2): its model is checked with the others'.
}

// A variable that is used is still paid for: half a billion of them do not fit.
TEST(VelmoraMemory, HugeUsedVariableEndsUnknown) {
    VelmoraRun r = RunVelmora({VelmoraFixture("huge_used_var.cnf")}, "ulimit -v 1000000; exec ");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("c Out of memory\ns UNKNOWN\n"), std::string::npos) << r.out;
}

// A 100 kB gzip file that expands to 20 MB of clauses: the reader's literal
// list outgrows the 60 MB allowed.
TEST(VelmoraMemory, OutOfMemoryWhileReadingEndsUnknown) {
    const int clauses = 2500000;
    char path[] = "/tmp/velmora_oom_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    gzFile z = gzdopen(fd, "wb1");
    gzprintf(z, "p cnf 3 %d\n", clauses);
    for (int i = 0; i < clauses; i++)
        gzputs(z, "1 2 3 0\n");
    gzclose(z);
    VelmoraRun r = RunVelmora({path}, "ulimit -v 60000; exec ");
    remove(path);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("c Out of memory\ns UNKNOWN\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("c Time="), std::string::npos) << "the search ran: " << r.out;
}
#endif

} // namespace
