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
TEST(VelmoraMemory, HugeVariableCountEndsUnknown) {
    VelmoraRun r = RunVelmora({VelmoraFixture("huge_var_count.cnf")}, "ulimit -v 1000000; exec ");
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
