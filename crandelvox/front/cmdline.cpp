// Command line: the file name, then pairs of an option word and a value.
// Only the first letter of an option word counts. One table describes every
// option; the parser, the range corrections and the help text all read it.
//
// Up to three pairs of the search options (b, s or c, t, and any letter the
// program does not know) are allowed, as always; the pairs of the output
// and proof options (o, p, f) come on top of them, so every command line
// that was valid before the output and proof options existed means what it
// meant then.
#include "cmdline.h"

#include "store.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char *kVersion = "1.1.0";

enum OptionId {
    OPT_BACKTRACKS,
    OPT_STRATEGY,
    OPT_TIME,
    OPT_OUTPUT,
    OPT_PROOF,
    OPT_PROOF_FORMAT,
    OPT_COUNT
};

// A number outside min..max is replaced by `below` or `above`.
struct OptionSpec {
    const char *letters; // the first letter names it; a second one is an alias
    const char *value;   // the value's name in the help text
    const char *meaning;
    int32_t default_value;
    int32_t min, max;
    int32_t below, above;
    bool is_text; // a file name, not a number
    bool search;  // one of the three search options of the original usage
};

const OptionSpec kOptions[OPT_COUNT] = {
    {"b", "N", "stop once the search has made more than N backtracks", 100000000, 0, INT32_MAX,
     1000, INT32_MAX, false, true},
    {"sc", "N",
     "decision strategy: 0 general purpose, 1 equivalence checking, 2 static order,"
     " 3 activity only, 4 undocumented",
     STRATEGY_GENERAL, STRATEGY_GENERAL, STRATEGY_COUNT - 1, STRATEGY_GENERAL, STRATEGY_GENERAL,
     false, true},
    {"t", "N", "stop once the processor time exceeds N seconds", 3600000, 0, INT32_MAX, 1,
     INT32_MAX, false, true},
    {"o", "N",
     "output: 0 the report, 1 the report as c lines and s/v lines, 2 s/v lines only,"
     " 3 s/v lines and the statistics as c lines",
     0, 0, 3, 0, 0, false, false},
    {"p", "FILE", "write a DRAT proof of an unsatisfiable answer to FILE", 0, 0, 0, 0, 0, true,
     false},
    {"f", "N", "proof format: 0 text DRAT, 1 binary DRAT", 0, 0, 1, 0, 0, false, false},
};

const OptionSpec *find_option(char letter) {
    for (const OptionSpec &o : kOptions)
        if (std::strchr(o.letters, letter) && letter != '\0') return &o;
    return nullptr;
}

bool counts_as_search_pair(const char *word) {
    const OptionSpec *o = find_option(word[0]);
    return o == nullptr || o->search;
}

void print_default(const OptionSpec &o, FILE *out) {
    if (o.is_text)
        std::fputs("none", out);
    else
        std::fprintf(out, "%d", o.default_value);
}

void print_usage() {
    std::fputs("------------------------------\n", stdout);
    std::fflush(stdout); // keep the two streams in order on a shared terminal
    std::fputs("No file name is provided!\n", stderr);
    std::fputs(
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
        "Crandelvox my_cnf.dimacs b 100000 s 3 t 100\n",
        stdout);
}

// One line per option: letter(s), value, meaning, then default and range.
void print_help() {
    std::fputs("usage: crandelvox FILE [LETTER VALUE]...\n"
               "Decides the DIMACS CNF formula in FILE ('-' reads standard input).\n"
               "Options are pairs of a word and a value; only the word's first letter counts.\n"
               "At most three pairs of b, s/c and t; o, p and f pairs come on top.\n\n",
               stdout);
    for (const OptionSpec &o : kOptions) {
        char names[16];
        if (o.letters[1])
            std::snprintf(names, sizeof names, "%c (or %c)", o.letters[0], o.letters[1]);
        else
            std::snprintf(names, sizeof names, "%c", o.letters[0]);
        std::printf("  %-9s %-5s %s [default ", names, o.value, o.meaning);
        print_default(o, stdout);
        if (o.is_text)
            std::fputs("; any file name]\n", stdout);
        else if (o.below == o.default_value && o.above == o.default_value)
            std::printf("; %d to %d, other values give the default]\n", o.min, o.max);
        else
            std::printf("; %d to %d, below %d gives %d]\n", o.min, o.max, o.min, o.below);
    }
    std::fputs(
        "\n  -h, --help       this text\n"
        "  --version        the program's name and version\n\n"
        "Signals: SIGINT, SIGTERM and SIGXCPU stop the search at the next safe point;\n"
        "the run then reports as if a limit had stopped it. A second SIGINT ends it at once.\n"
        "Exit status: 10 satisfiable, 20 unsatisfiable, 0 no answer (a limit or a signal),\n"
        "1 usage, input or memory error, or a proof file that could not be written.\n",
        stdout);
}

void warn_ignored_all(const char *why) {
    std::fprintf(stderr,
                 "warning: %s: every option is ignored (backtrack limit 1000, strategy 0,"
                 " time limit %d)\n",
                 why, kOptions[OPT_TIME].default_value);
}

// Base-10 value of an option: text that is not a number gives what strtol
// reads from it (0 when nothing), a number out of the 32-bit range is
// clamped. Each of these is worth a warning; the value still stands.
int32_t option_value(char letter, const char *word) {
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(word, &end, 10);
    const bool clamped = errno == ERANGE || v > INT32_MAX || v < INT32_MIN;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    if (end == word || *end != '\0')
        std::fprintf(stderr, "warning: %c value \"%s\" is not a number; %ld is used\n", letter,
                     word, v);
    else if (clamped)
        std::fprintf(stderr, "warning: %c value \"%s\" is out of the 32-bit range; %ld is used\n",
                     letter, word, v);
    return static_cast<int32_t>(v);
}

// A value outside the option's range is replaced as the table says.
int32_t corrected(const OptionSpec &o, int32_t v) {
    int32_t fixed = v < o.min ? o.below : v > o.max ? o.above : v;
    if (fixed != v)
        std::fprintf(stderr, "warning: %c value %d is out of range %d to %d; %d is used\n",
                     o.letters[0], v, o.min, o.max, fixed);
    return fixed;
}

void warn_unknown(const char *word) {
    if (word[0] == '-' && word[1] && find_option(word[1]))
        std::fprintf(stderr,
                     "warning: option \"%s\" ignored: crandelvox options take no dash (%c VALUE)\n",
                     word, word[1]);
    else
        std::fprintf(
            stderr,
            "warning: option \"%s\" ignored: crandelvox options are b, s (or c), t, o, p, f\n",
            word);
}

} // namespace

int read_command_line(int argc, char **argv, St_dnf *dnf, RunOptions *options) {
    dnf->nb_var = 0;
    dnf->nb_cl = 0;
    dnf->nb_var_level = 0;
    dnf->strategy = 0;
    dnf->backtrack_limit = 1000;
    dnf->run_time_limit = kOptions[OPT_TIME].default_value;
    *options = RunOptions{};
    if (argc <= 1) {
        print_usage();
        return 1;
    }
    if (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0) {
        print_help();
        return 2;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("crandelvox %s\n", kVersion);
        return 2;
    }
    int search_words = 0;
    for (int i = 2; i < argc; i += 2)
        search_words += counts_as_search_pair(argv[i]);
    if (search_words > 3 || argc % 2 == 1) {
        const bool too_many = search_words > 3;
        std::fputs(too_many ? "warning: too many arguments\n"
                            : "warning: an odd number of arguments\n",
                   stdout);
        std::fputs("         ignoring all arguments except argv[1]\n\n", stdout);
        warn_ignored_all(too_many ? "more than three option pairs" : "an option without a value");
        return 0;
    }

    int32_t value[OPT_COUNT];
    bool given[OPT_COUNT] = {};
    for (int id = 0; id < OPT_COUNT; ++id)
        value[id] = kOptions[id].default_value;
    for (int i = 2; i + 1 < argc; i += 2) {
        const OptionSpec *o = find_option(argv[i][0]);
        if (!o) {
            warn_unknown(argv[i]);
            continue;
        }
        const int id = static_cast<int>(o - kOptions);
        if (given[id]) {
            std::fprintf(stderr, "warning: option %c given again: its first value is used\n",
                         o->letters[0]);
            continue;
        }
        given[id] = true;
        if (o->is_text)
            options->proof_file = argv[i + 1];
        else
            value[id] = corrected(*o, option_value(o->letters[0], argv[i + 1]));
    }
    if (given[OPT_PROOF_FORMAT] && !given[OPT_PROOF])
        std::fputs("warning: option f has no effect without p FILE\n", stderr);
    dnf->backtrack_limit = value[OPT_BACKTRACKS];
    dnf->strategy = value[OPT_STRATEGY];
    dnf->run_time_limit = value[OPT_TIME];
    options->output_form = value[OPT_OUTPUT];
    options->proof_binary = value[OPT_PROOF_FORMAT];
    return 0;
}
