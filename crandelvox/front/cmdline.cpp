// Command line: the file name, then up to three pairs of an option word and a
// value. Only the first letter of an option word counts.
#include "crandelvox.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int32_t kDefaultBacktrackLimit = 100000000;
constexpr int32_t kDefaultTimeLimit = 3600000;

void print_usage() {
    std::fputs("------------------------------\n", stdout);
    std::fflush(stdout);  // keep the two streams in order on a shared terminal
    std::fputs("No file name is provided!\n", stderr);
    std::fputs("Here is a short description \n"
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
               "Crandelvox my_cnf.dimacs b 100000 s 3 t 100\n",
               stdout);
}

// Base-10 value of an option: text that is not a number gives 0, a number
// out of the 32-bit range is clamped.
int32_t option_value(const char* word) {
    long v = std::strtol(word, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The value of the first pair whose option word starts with one of the
// letters, or the default when no pair names it.
int32_t pair_value(int argc, char** argv, const char* letters, int32_t default_value) {
    for (int i = 2; i + 1 < argc; i += 2) {
        for (const char* l = letters; *l; ++l)
            if (argv[i][0] == *l) return option_value(argv[i + 1]);
    }
    return default_value;
}

} // namespace

int read_command_line(int argc, char** argv, St_dnf* dnf) {
    dnf->nb_var = 0;
    dnf->nb_cl = 0;
    dnf->nb_var_level = 0;
    dnf->strategy = 0;
    dnf->backtrack_limit = 1000;
    dnf->run_time_limit = kDefaultTimeLimit;
    if (argc <= 1) {
        print_usage();
        return 1;
    }
    if (argc > 8 || argc % 2 == 1) {
        std::fputs(argc > 8 ? "warning: too many arguments\n" : "warning: an odd number of arguments\n",
                   stdout);
        std::fputs("         ignoring all arguments except argv[1]\n\n", stdout);
        return 0;
    }
    dnf->backtrack_limit = pair_value(argc, argv, "b", kDefaultBacktrackLimit);
    dnf->strategy = pair_value(argc, argv, "sc", 0);
    dnf->run_time_limit = pair_value(argc, argv, "t", kDefaultTimeLimit);
    if (static_cast<uint32_t>(dnf->strategy) > 4) dnf->strategy = 0;
    if (dnf->backtrack_limit < 0) dnf->backtrack_limit = 1000;
    if (dnf->run_time_limit < 0) dnf->run_time_limit = 1;
    return 0;
}
