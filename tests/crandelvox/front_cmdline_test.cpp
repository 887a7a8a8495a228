// Command line: defaults, corrections and warnings (in-process), and the
// usage text and warnings byte for byte as the program prints them.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "cmdline.h"
#include "run_crandelvox.h"

namespace {

// One row of the table: the words typed after the file name, then what parsing them must leave
// behind. Rows are filled by position, and those that test only the search options stop early and
// take the defaults of the later fields. A new field therefore belongs at the end with a default,
// or the values of existing rows shift.
struct ParseCase {
    std::vector<std::string> options;  // after the file name
    // B after a normal parse without b, but 1000 when all options are ignored or b is negative.
    int32_t backtrack_limit;
    int32_t strategy;
    int32_t time_limit;
    // Must end with its own newline when set, because the test appends the fixed second line
    // directly after it.
    const char* warning;  // first stdout line, "" for none
    // Compared as a whole, so the default demands that nothing at all is written to stderr.
    const char* err = "";  // the warnings on stderr
    int32_t output_form = 0;
    // nullptr means the parsed pointer must itself be null; an empty string would not match it.
    const char* proof_file = nullptr;
    // Checked even without a proof file: the row with only "f 1" expects 1 here although
    // proof_file stays null.
    int32_t proof_binary = 0;
};

constexpr int32_t B = 100000000;  // defaults of a parsed command line
// Unlike the backtrack limit, this value also holds when every option is ignored.
constexpr int32_t T = 3600000;
const char* const kOdd = "warning: an odd number of arguments\n";
const char* const kTooMany = "warning: too many arguments\n";
const char* const kUnknownX =
    "warning: option \"x\" ignored: crandelvox options are b, s (or c), t, o, p, f\n";

// Every command line keeps its defined effect; what is ignored, misread or
// corrected gets one warning line on stderr, and stdout stays as it was.
const ParseCase kCases[] = {
    {{}, B, 0, T, ""},
    {{"t", "-5"}, B, 0, 1, "", "warning: t value -5 is out of range 0 to 2147483647; 1 is used\n"},
    {{"s", "9"}, B, 0, T, "", "warning: s value 9 is out of range 0 to 4; 0 is used\n"},
    {{"s", "-1"}, B, 0, T, "", "warning: s value -1 is out of range 0 to 4; 0 is used\n"},
    {{"s", "4"}, B, 4, T, ""},
    {{"b", "-3"}, 1000, 0, T, "", "warning: b value -3 is out of range 0 to 2147483647; 1000 is used\n"},
    {{"x", "5"}, B, 0, T, "", kUnknownX},
    {{"-t", "5"}, B, 0, T, "",
     "warning: option \"-t\" ignored: crandelvox options take no dash (t VALUE)\n"},
    {{"b", "10"}, 10, 0, T, ""},
    {{"s", "1", "s", "2"}, B, 1, T, "", "warning: option s given again: its first value is used\n"},
    {{"s", "1", "c", "2"}, B, 1, T, "", "warning: option s given again: its first value is used\n"},
    {{"c", "2"}, B, 2, T, ""},
    {{"backtrack", "500"}, 500, 0, T, ""},
    {{"b", "12abc"}, 12, 0, T, "", "warning: b value \"12abc\" is not a number; 12 is used\n"},
    {{"b", "abc"}, 0, 0, T, "", "warning: b value \"abc\" is not a number; 0 is used\n"},
    {{"b", ""}, 0, 0, T, "", "warning: b value \"\" is not a number; 0 is used\n"},
    {{"b", "99999999999"}, INT32_MAX, 0, T, "",
     "warning: b value \"99999999999\" is out of the 32-bit range; 2147483647 is used\n"},
    {{"t", "0", "s", "3", "b", "7"}, 7, 3, 0, ""},
    // Warning paths keep the values set before parsing, with the default time limit.
    {{"b"}, 1000, 0, T, kOdd,
     "warning: an option without a value: every option is ignored (backtrack limit 1000, strategy 0, "
     "time limit 3600000)\n"},
    {{"b", "10", "s"}, 1000, 0, T, kOdd,
     "warning: an option without a value: every option is ignored (backtrack limit 1000, strategy 0, "
     "time limit 3600000)\n"},
    {{"b", "10", "s", "1", "t", "5", "x", "1"}, 1000, 0, T, kTooMany,
     "warning: more than three option pairs: every option is ignored (backtrack limit 1000, "
     "strategy 0, time limit 3600000)\n"},
    {{"b", "10", "s", "1", "t", "5", "p", "q.drat", "x", "1"}, 1000, 0, T, kTooMany,
     "warning: more than three option pairs: every option is ignored (backtrack limit 1000, "
     "strategy 0, time limit 3600000)\n"},
    // Output and proof pairs come on top of the three search pairs.
    {{"b", "10", "s", "1", "t", "5", "o", "1", "p", "q.drat"}, 10, 1, 5, "", "", 1, "q.drat", 0},
    {{"b", "10", "s", "1", "t", "5", "o", "3", "p", "q.drat", "f", "1"}, 10, 1, 5, "", "", 3,
     "q.drat", 1},
    {{"proof", "q.drat", "output", "2"}, B, 0, T, "", "", 2, "q.drat", 0},
    {{"o", "4"}, B, 0, T, "", "warning: o value 4 is out of range 0 to 3; 0 is used\n"},
    {{"p", "q.drat", "f", "2"}, B, 0, T, "", "warning: f value 2 is out of range 0 to 1; 0 is used\n",
     0, "q.drat", 0},
    {{"f", "1"}, B, 0, T, "", "warning: option f has no effect without p FILE\n", 0, nullptr, 1},
};

// The pointers lead into the strings' own buffers, so the words must outlive the result and must
// not be added to or changed in length afterwards. The parameter is not const because argv needs
// writable characters.
std::vector<char*> Argv(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    // Ends the array with a null pointer, as main's argv does; it is not part of the argument
    // count.
    argv.push_back(nullptr);
    return argv;
}

// Runs each row inside the test process on fresh structures and compares every result field and
// both output streams.
TEST(CrandelvoxCommandLine, DefaultsCorrectionsAndWarnings) {
    for (const ParseCase& c : kCases) {
        std::vector<std::string> words{"crandelvox", "f.cnf"};
        words.insert(words.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(testing::PrintToString(words));
        std::vector<char*> argv = Argv(words);
        // Starts all zero, so the limits 1000 and 3600000 expected by the warning rows have to be
        // written by the call itself.
        St_dnf dnf{};
        // Left over from an earlier line, so that every field must be set.
        RunOptions options{7, "stale.drat", 7};
        // Both captures are closed before the first expectation, so failure messages go to the
        // real streams and the next row can start capturing again.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // The count comes from words, not argv, which is one longer because of its null: "b 10"
        // gives 4, namely program, file and two option words.
        int stop = read_command_line(static_cast<int>(words.size()), argv.data(), &dnf, &options);
        std::string err = testing::internal::GetCapturedStderr();
        std::string out = testing::internal::GetCapturedStdout();
        // Even a line whose options are all ignored must let the run go on.
        EXPECT_EQ(stop, 0);
        EXPECT_EQ(dnf.backtrack_limit, c.backtrack_limit);
        EXPECT_EQ(dnf.strategy, c.strategy);
        EXPECT_EQ(dnf.run_time_limit, c.time_limit);
        EXPECT_EQ(options.output_form, c.output_form);
        // Treats two null pointers as equal and a null pointer as different from any string.
        EXPECT_STREQ(options.proof_file, c.proof_file);
        EXPECT_EQ(options.proof_binary, c.proof_binary);
        std::string warning = c.warning;
        // The whole of stdout is compared, so rows that warn only on stderr also prove that stdout
        // stays empty.
        EXPECT_EQ(out, warning.empty() ? "" : warning + "         ignoring all arguments except argv[1]\n\n");
        EXPECT_EQ(err, c.err);
    }
}

// With no arguments the usage text goes to stdout, the reason to stderr, and the exit status is 1.
TEST(CrandelvoxCommandLine, UsageText) {
    CrandelvoxRun r = RunCrandelvox({});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "No file name is provided!\n");
    // The adjacent literals form one string in which only \n breaks a line. Blanks before a \n, as
    // after "description", count in the comparison too.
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
    // A file of 0 bytes ends the run at once, so stdout holds nothing but the warning and can be
    // compared in full.
    const std::string file = CrandelvoxFixture("err_empty.cnf");
    const std::string second = "         ignoring all arguments except argv[1]\n\n";
    // Begins with a blank because it is joined directly to the colon of either warning.
    const std::string ignored = " every option is ignored (backtrack limit 1000, strategy 0, time limit 3600000)\n";
    CrandelvoxRun odd = RunCrandelvox({file, "b"});
    EXPECT_EQ(odd.out, kOdd + second);
    // This message after the warning shows that the program went on to open the file.
    const std::string empty = "DNF is empty\n" + file + ":1: the file is empty (0 bytes)\n";
    EXPECT_EQ(odd.err, "warning: an option without a value:" + ignored + empty);
    EXPECT_EQ(odd.status, 1);
    // Four pairs make an even number of words, so the odd-count warning cannot apply. The unknown
    // x counts as the fourth pair.
    CrandelvoxRun many = RunCrandelvox({file, "b", "1", "s", "1", "t", "1", "x", "1"});
    EXPECT_EQ(many.out, kTooMany + second);
    EXPECT_EQ(many.err, "warning: more than three option pairs:" + ignored + empty);
    // The status comes from the empty file, not from the warning: the same kinds of option lines
    // return 0 from read_command_line in the table test.
    EXPECT_EQ(many.status, 1);
}

} // namespace
