// Running out of memory must end the run as unknown, never crash.
#include <gtest/gtest.h>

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
#endif

} // namespace
