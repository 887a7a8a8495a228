// Running out of memory must end the run as unknown, never crash.
#include <gtest/gtest.h>

#include <string>

#include "run_velmora.h"

namespace {

// The address sanitizer reserves far more address space than the limit
// below, so this runs in the plain build only.
#if !defined(__SANITIZE_ADDRESS__)
TEST(VelmoraMemory, HugeVariableCountEndsUnknown) {
    std::string cmd = std::string("ulimit -v 1000000; exec ") + VELMORA_BIN + " " +
                      ShellQuote(VelmoraFixture("huge_var_count.cnf"));
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, p)) > 0;) out.append(chunk, n);
    int st = pclose(p);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
    EXPECT_NE(out.find("c Out of memory\ns UNKNOWN\n"), std::string::npos) << out;
}
#endif

} // namespace
