// Command line: defaults, corrections and warnings (in-process), and the
// usage text and warnings byte for byte as the program prints them.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "crandelvox.h"
#include "run_crandelvox.h"

namespace {

struct ParseCase {
    std::vector<std::string> options;  // after the file name
    int32_t backtrack_limit;
    int32_t strategy;
    int32_t time_limit;
    const char* warning;  // first stdout line, "" for none
};

constexpr int32_t B = 100000000;  // defaults of a parsed command line
constexpr int32_t T = 3600000;
const char* const kOdd = "warning: an odd number of arguments\n";
const char* const kTooMany = "warning: too many arguments\n";

const ParseCase kCases[] = {
    {{}, B, 0, T, ""},
    {{"t", "-5"}, B, 0, 1, ""},
    {{"s", "9"}, B, 0, T, ""},
    {{"s", "-1"}, B, 0, T, ""},
    {{"s", "4"}, B, 4, T, ""},
    {{"b", "-3"}, 1000, 0, T, ""},
    {{"x", "5"}, B, 0, T, ""},
    {{"b", "10"}, 10, 0, T, ""},
    {{"s", "1", "s", "2"}, B, 1, T, ""},
    {{"c", "2"}, B, 2, T, ""},
    {{"backtrack", "500"}, 500, 0, T, ""},
    {{"b", "12abc"}, 12, 0, T, ""},
    {{"b", "abc"}, 0, 0, T, ""},
    {{"b", "99999999999"}, INT32_MAX, 0, T, ""},
    {{"t", "0", "s", "3", "b", "7"}, 7, 3, 0, ""},
    // Warning paths keep the values set before parsing, with the default time limit.
    {{"b"}, 1000, 0, T, kOdd},
    {{"b", "10", "s"}, 1000, 0, T, kOdd},
    {{"b", "10", "s", "1", "t", "5", "x", "1"}, 1000, 0, T, kTooMany},
};

std::vector<char*> Argv(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return argv;
}

TEST(CrandelvoxCommandLine, DefaultsCorrectionsAndWarnings) {
    for (const ParseCase& c : kCases) {
        std::vector<std::string> words{"crandelvox", "f.cnf"};
        words.insert(words.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(testing::PrintToString(words));
        std::vector<char*> argv = Argv(words);
        St_dnf dnf{};
        testing::internal::CaptureStdout();
        int stop = read_command_line(static_cast<int>(words.size()), argv.data(), &dnf);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(stop, 0);
        EXPECT_EQ(dnf.backtrack_limit, c.backtrack_limit);
        EXPECT_EQ(dnf.strategy, c.strategy);
        EXPECT_EQ(dnf.run_time_limit, c.time_limit);
        std::string warning = c.warning;
        EXPECT_EQ(out, warning.empty() ? "" : warning + "         ignoring all arguments except argv[1]\n\n");
    }
}

TEST(CrandelvoxCommandLine, UsageText) {
    CrandelvoxRun r = RunCrandelvox({});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "No file name is provided!\n");
    EXPECT_EQ(r.out,
              "------------------------------\n"
              "Here is a short description \n"
              "of  how to call Crandelvox.\n"
              "------------------------------\n"
              "\nCrandelvox \"file_name\" [b \"backtrack_limit\"] [s \"strategy\"][t \"time_limit\"]\n\n"
              "b \"backtrack_limit\"\n"
              "                  The program terminates as soon as the number of\n"
              "                  backtracks exceeds the indicated limit. The \n"
              "                  default value of backtrack_limit is 100,000,000\n\n"
              "s \"strategy\"\n"
              "                  \"strategy\" is a number from the set {0,1,2,3};\n"
              "                  0 - a general purpose decision-making strategy;\n"
              "                  1 - a special strategy for equivalence checking\n"
              "                      and similar applications; \n"
              "                  2 - the static choice of branching variables\n"
              "                  3 - a strategy that ignores the chronological\n"
              "                      ordering of conflict clauses\n"
              "                  Strategy 0 is the default choice\n"
              "t \"time_limit\"\n"
              "                  The program terminates as soon as its runtime\n"
              "                  exceeds the value of time_limit specified in\n"
              "                  seconds. The default value is 360,000 seconds.\n"
              "Examples:\n\n"
              "Crandelvox my_cnf.dimacs\n"
              "Crandelvox my_cnf.dimacs b 100000 s 1\n"
              "Crandelvox my_cnf.dimacs t 3600\n"
              "Crandelvox my_cnf.dimacs s 1\n"
              "Crandelvox my_cnf.dimacs b 100000 s 3 t 100\n");
}

// The warnings come first on stdout and the run goes on with the file.
TEST(CrandelvoxCommandLine, WarningsThroughTheProgram) {
    const std::string file = CrandelvoxFixture("err_empty.cnf");
    const std::string second = "         ignoring all arguments except argv[1]\n\n";
    CrandelvoxRun odd = RunCrandelvox({file, "b"});
    EXPECT_EQ(odd.out, kOdd + second);
    EXPECT_EQ(odd.err, "DNF is empty\n");
    EXPECT_EQ(odd.status, 1);
    CrandelvoxRun many = RunCrandelvox({file, "b", "1", "s", "1", "t", "1", "x", "1"});
    EXPECT_EQ(many.out, kTooMany + second);
    EXPECT_EQ(many.err, "DNF is empty\n");
    EXPECT_EQ(many.status, 1);
}

} // namespace
