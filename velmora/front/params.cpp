/*
 * Turns command-line text into a Params record and describes the same options back to the user.
 * One table row ties an option's name, parse kind, default, range and help text to the byte offset
 * of its field, and defaults, parsing, warnings and help all walk that table. SetDefaultParams has
 * to run before ParseOptions, which overwrites just the fields named on the command line. Values
 * are stored first and checked afterwards, so a warning never stops a value from taking effect.
 * The remaining functions derive settings from the filled record or echo it.
 */
#include "params.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char *const kVelmoraVersion = "1.3";

// Infinity as an upper end lets InRange accept arbitrarily large numbers, and FormatRange compares
// against it to print "or more" instead of a second number.
constexpr double kNoMax = HUGE_VAL;
constexpr double kLenMax = 1 << 30; // the build caps clause lengths there

// The field name yields both the flag text and the offset, so the two cannot drift apart. The
// values are positional and must follow the member order of OptionSpec.
#define OPT(name, kind, def, lo, hi, help)                                                         \
    { "-" #name, ParseKind::kind, def, offsetof(Params, name), lo, hi, false, help }
// Options whose range excludes its lower end.
#define OPT_ABOVE(name, kind, def, lo, hi, help)                                                   \
    { "-" #name, ParseKind::kind, def, offsetof(Params, name), lo, hi, true, help }
// Row order is the order of the help listing. Each default and limit is a double, which holds all
// 32-bit integers exactly. FileName rows carry zeros as fillers, since the code tests their kind
// before it would use a default or limit. A field of Params without a row here gets no default
// from SetDefaultParams.
const OptionSpec kOptions[] = {
    OPT(outFile, FileName, 0, 0, 0,
        "append the diagnostic trace to FILE (standard output if it cannot be opened)"),
    OPT(max1UIPLenToRec, Int32, 10, 0, INT32_MAX,
        "first-UIP clauses up to this length are kept for good, longer ones only while their "
        "older part stays assigned; adapted at every restart"),
    OPT(incrHeur1UIP, Int32, 1, 0, 2,
        "score bumps of first-UIP learning: 0 none, 1 resolved and clause variables, 2 clause "
        "variables only"),
    OPT(maxClsLen, Real, 7.0, 3, kLenMax,
        "conflict records up to this length may become clauses for good; longer clauses are "
        "dropped on backtracking (truncated, at least 3)"),
    OPT(clsDensity, Int32, 6, 0, INT32_MAX,
        "a conflict record whose decisions leave less gap than this on the stack is kept for "
        "replay only, not as a clause"),
    OPT(qsNum, Uint16, 20, 1, 65535, "number of buckets of the decision queue"),
    OPT_ABOVE(maxInterval, Real, 20.0, 0, kNoMax,
              "score range of the decision queue; higher scores halve every score"),
    OPT(ifGetFirst, Int8, 1, 0, 1,
        "1: decide on the first variable of the top queue bucket, 0: on its highest-scored one"),
    OPT(ifLittleRand, Int8, 0, 0, 1,
        "1: with -ifGetFirst 1, take the bucket's second variable half of the time at random"),
    OPT(ifSortInImply, Int8, 0, 0, 1,
        "1: propagation moves false literals of later levels towards the front of each clause"),
    OPT(ifPrepush, Int8, 0, 0, 1,
        "1: search ahead of each free decision on a side stack and keep only the decisions a "
        "conflict needs"),
    OPT(restartAft, Uint32, 1000, 0, 4294967295.0,
        "conflicts before the first restart, and the base interval of restart strategies 0 and 1"),
    OPT(restartAdd, Uint32, 0, 0, 4294967295.0,
        "growth of the restart interval at each restart (0, 1); added to every interval (5, 6)"),
    OPT(maxMinHeur, Real, 0.5, 0, 1,
        "weight of the larger of a variable's two literal scores in its decision value"),
    OPT(ifLessSign, Int8, 0, 0, 1, "1: decide on the sign with the smaller score, 0: the larger"),
    OPT(notCheckConfsFrom, Real, 0.1, 0, kNoMax,
        "a flipped decision replays its conflict records while it has fewer records per "
        "conflict than this (0: never)"),
    OPT(ifAddClsAftConfChk, Int8, 0, 0, 1,
        "1: learn a clause from the decisions collected while replaying conflict records"),
    OPT(maxConfLen, IntAsReal, 16, 3, kLenMax,
        "conflict records kept for replay only are cut at this length (at least 3)"),
    OPT(cutOff, Int32, 2147483647, 0, INT32_MAX,
        "time limit in seconds of processor time, then s UNKNOWN"),
    OPT(ifAdd1UipClause, Int8, 1, 0, 2,
        "first-UIP clause learning: 0 off, 1 literals in stack order, 2 UIP and highest level "
        "first"),
    OPT(restartsStrategy, Int32, 1, 0, 6,
        "how the restart interval grows, and what a restart keeps (see README)"),
    OPT(restartDelayTimes, Int32, 0, 0, INT32_MAX,
        "times a due restart may be put off while waiting for a single flipped decision"),
    OPT(restartsMaxClssToRec, Int32, 40, 0, INT32_MAX,
        "most clauses a restart learns from the flipped decisions on the stack"),
    OPT(ifGetFirstBackAftRestart, Int8, 1, 0, 1,
        "-ifGetFirst from the first conflict after a restart (before it: the highest score)"),
    OPT(quiet, Int32, 0, 0, 2,
        "0: full output, 1: only the s and v lines, 2: the s and v lines and the statistics"),
    OPT(proof, FileName, 0, 0, 0, "write a DRAT proof of an UNSATISFIABLE answer to FILE"),
    OPT(proofBinary, Int8, 0, 0, 1, "1: write the proof in binary DRAT, 0: in text DRAT"),
};
#undef OPT
#undef OPT_ABOVE
// Computed here because the header declares the array without a size, so sizeof works only where
// the initializer is visible.
const size_t kOptionsNum = sizeof(kOptions) / sizeof(kOptions[0]);

// Returns a raw byte address. The caller must cast it to the type that belongs to opt.kind, or the
// write would have the wrong width and could spill into a neighbouring field.
static char *FieldOf(Params *p, const OptionSpec &opt) {
    return reinterpret_cast<char *>(p) + opt.offset;
}

// Stores an integer in a field of the option's width, keeping the low bits.
static void StoreInt(Params *p, const OptionSpec &opt, long long v) {
    char *field = FieldOf(p, opt);
    // Narrowing wraps: 65556 given to a Uint16 option is stored as 20 (65556 - 65536), 256 given
    // to an Int8 option as 0, and -1 given to a Uint32 option as 4294967295.
    switch (opt.kind) {
    case ParseKind::Int32:
        *reinterpret_cast<int32_t *>(field) = int32_t(v);
        break;
    case ParseKind::Uint32:
        *reinterpret_cast<uint32_t *>(field) = uint32_t(v);
        break;
    case ParseKind::Uint16:
        *reinterpret_cast<uint16_t *>(field) = uint16_t(v);
        break;
    case ParseKind::Int8:
        *reinterpret_cast<int8_t *>(field) = int8_t(v);
        break;
    case ParseKind::IntAsReal:
        *reinterpret_cast<double *>(field) = double(v);
        break;
    // Real and FileName do not arrive here: SetOption and SetDefaultParams write those fields
    // themselves.
    default:
        break;
    }
}

// Every integer kind converts to double without loss, so SetOption can compare the result exactly
// with the number it parsed.
double StoredValue(const Params *p, const OptionSpec &opt) {
    const char *field = reinterpret_cast<const char *>(p) + opt.offset;
    switch (opt.kind) {
    case ParseKind::Int32:
        return *reinterpret_cast<const int32_t *>(field);
    case ParseKind::Uint32:
        return *reinterpret_cast<const uint32_t *>(field);
    case ParseKind::Uint16:
        return *reinterpret_cast<const uint16_t *>(field);
    case ParseKind::Int8:
        return *reinterpret_cast<const int8_t *>(field);
    case ParseKind::Real:
    case ParseKind::IntAsReal:
        return *reinterpret_cast<const double *>(field);
    // A file name has no numeric value, so it reads as 0.
    case ParseKind::FileName:
        break;
    }
    return 0;
}

// NaN fails every comparison and therefore counts as out of range, even for options without an
// upper limit.
static bool InRange(const OptionSpec &opt, double v) {
    bool aboveMin = opt.minExcluded ? v > opt.minValue : v >= opt.minValue;
    return aboveMin && v <= opt.maxValue;
}

void Warn(const char *fmt, ...) {
    // Standard error keeps warnings out of the answer and echo lines on standard output.
    fputs("velmora: warning: ", stderr);
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stderr, fmt, ap);
    va_end(ap);
    fputc('\n', stderr);
}

// Parses as far as the text goes, as always; a value that is not all number,
// or lies outside the option's range, is stored all the same but warned about.
static void SetOption(Params *p, const OptionSpec &opt, const char *text) {
    // Only the pointer is kept, so the argument text must outlive the Params record, as argv does.
    // Any text is accepted without a warning.
    if (opt.kind == ParseKind::FileName) {
        *reinterpret_cast<const char **>(FieldOf(p, opt)) = text;
        return;
    }
    char *end;
    // The conversion functions set errno on a range error but do not clear it on success, so a
    // leftover ERANGE would cause a false warning below.
    errno = 0;
    double given;
    // IntAsReal takes the integer branch although its field is a double: "16.5" stops at the
    // point, is stored as 16 and is warned about.
    if (opt.kind == ParseKind::Real) {
        given = strtod(text, &end);
        *reinterpret_cast<double *>(FieldOf(p, opt)) = given;
    } else {
        // Text beyond the long long range saturates and sets ERANGE. The low bits of that limit
        // are then stored, so a huge positive number becomes -1 in an Int32 field.
        long long v = strtoll(text, &end, 10); // stops at the first non-digit
        StoreInt(p, opt, v);
        given = double(v);
    }
    // Read back after narrowing, so that the warning shows the value the run will use, while given
    // still holds the number before narrowing.
    const double stored = StoredValue(p, opt);
    char range[64];
    FormatRange(opt, range, sizeof range);
    // At most one warning is printed per value. Empty text leaves end at text and lands here, as
    // does "12x". With -qsNum 65537 the second case reports that it is read as 1. With -ifGetFirst
    // 2 the value is outside the range but stored unchanged, so the third case omits "read as".
    if (end == text || *end != '\0' || errno == ERANGE)
        Warn("%s '%s' is not a %s; read as %.15g", opt.name, text,
             opt.kind == ParseKind::Real ? "number" : "whole number", stored);
    else if (!InRange(opt, given) && opt.kind != ParseKind::Real && stored != given)
        Warn("%s %s is out of range (%s); read as %.15g", opt.name, text, range, stored);
    else if (!InRange(opt, given))
        Warn("%s %s is out of range (%s)", opt.name, text, range);
}

void SetDefaultParams(Params *p) {
    for (const OptionSpec &opt : kOptions) {
        if (opt.kind == ParseKind::FileName)
            *reinterpret_cast<const char **>(FieldOf(p, opt)) = nullptr;
        else if (opt.kind == ParseKind::Real)
            *reinterpret_cast<double *>(FieldOf(p, opt)) = opt.defaultValue;
        else
            StoreInt(p, opt, static_cast<long long>(opt.defaultValue));
    }
}

void ParseOptions(Params *p, int argc, char **argv) {
    // Scanning starts at 2 because argv[1] is the formula's file name.
    for (int i = 2; i < argc; i++) {
        const OptionSpec *found = nullptr;
        for (const OptionSpec &opt : kOptions)
            if (strcmp(argv[i], opt.name) == 0) found = &opt;
        if (!found) {
            bool help = !strcmp(argv[i], "-h") || !strcmp(argv[i], "--help") ||
                        !strcmp(argv[i], "--version");
            Warn(help ? "'%s' is read only in place of the file name; ignored here"
                      : "unknown argument '%s' ignored",
                 argv[i]);
        } else if (i + 1 < argc) {
            // The next argument is consumed whatever it looks like, which permits negative
            // numbers. It also means that in "-quiet -proof x" the text "-proof" becomes the value
            // of -quiet, and x is then reported as unknown.
            SetOption(p, *found, argv[++i]);
        } else {
            Warn("%s has no value and is ignored", found->name);
        }
    }
}

// Fifteen significant digits print 7.0 as "7" and 2147483647 in full, where plain %g would give
// 2.14748e+09.
void FormatDefault(const OptionSpec &opt, char *out, size_t size) {
    if (opt.kind == ParseKind::FileName)
        snprintf(out, size, "none");
    else
        snprintf(out, size, "%.15g", opt.defaultValue);
}

void FormatRange(const OptionSpec &opt, char *out, size_t size) {
    if (opt.kind == ParseKind::FileName)
        snprintf(out, size, "a file name");
    else if (opt.minExcluded && opt.maxValue == kNoMax)
        snprintf(out, size, "more than %.15g", opt.minValue);
    else if (opt.maxValue == kNoMax)
        snprintf(out, size, "%.15g or more", opt.minValue);
    else
        snprintf(out, size, "%.15g to %.15g", opt.minValue, opt.maxValue);
}

// Names the text the user types, not the field's type, so IntAsReal falls under INT.
static const char *ValueName(ParseKind kind) {
    switch (kind) {
    case ParseKind::FileName:
        return "FILE";
    case ParseKind::Real:
        return "REAL";
    default:
        return "INT";
    }
}

void PrintHelp() {
    printf("Usage: velmora FILE [-option value ...]\n"
           "       velmora -h | --help | --version\n"
           "Decides whether the DIMACS CNF formula in FILE is satisfiable and prints\n"
           "\"s SATISFIABLE\" with a model on \"v\" lines, \"s UNSATISFIABLE\" or \"s UNKNOWN\".\n"
           "FILE may be compressed with gzip, bzip2, xz or lzma (told by its first bytes);\n"
           "\"-\" reads the formula from standard input.\n"
           "Exit status: 10 satisfiable, 20 unsatisfiable, 0 no answer, 25 input error.\n"
           "SIGINT, SIGTERM and SIGXCPU stop the search as the time limit does (s UNKNOWN);\n"
           "a second SIGINT ends the program at once.\n"
           "\n"
           "Options (each followed by its value; a later one overrides an earlier one):\n"
           "  %-30s  %-10s  %-15s  %s\n",
           "option", "default", "range", "meaning");
    for (const OptionSpec &opt : kOptions) {
        char flag[64], def[32], range[64];
        // Name and value word are joined first because the column width pads a single string. The
        // longest, "-ifGetFirstBackAftRestart INT", has 29 characters and fits the 30 columns.
        snprintf(flag, sizeof flag, "%s %s", opt.name, ValueName(opt.kind));
        FormatDefault(opt, def, sizeof def);
        FormatRange(opt, range, sizeof range);
        printf("  %-30s  %-10s  %-15s  %s\n", flag, def, range, opt.help);
    }
}

void PrintVersion() {
    printf("velmora %s\n", kVelmoraVersion);
}

int IfClsOnRestart(const Params *p) {
    int s = p->restartsStrategy;
    // Values outside 0 to 6 are stored as given too, and they yield 1.
    return s == 0 || s == 2 || s == 6 ? 0 : 1;
}

uint32_t FlagWord(const Params *p) {
    // Bit 2 is set regardless of the options. The positions must agree with the flag constants
    // tested against Cnf::flags. Any nonzero option value counts as on. With the defaults, bits 0,
    // 2 and 5 are set: 1 + 4 + 32 = 37.
    uint32_t f = 1u << 2;
    if (p->ifGetFirst) f |= 1u << 0;
    if (p->ifLittleRand) f |= 1u << 1;
    if (p->ifSortInImply) f |= 1u << 3;
    if (IfClsOnRestart(p)) f |= 1u << 5;
    if (p->ifLessSign) f |= 1u << 6;
    if (p->ifAddClsAftConfChk) f |= 1u << 7;
    if (p->ifPrepush) f |= 1u << 9;
    return f;
}

bool ReplaysMayLoseLemmas(const Params *p) {
    // The comparison is strict, so exactly 1.0 does not count, and neither does NaN. The defaults,
    // 0.1 and 0, give false.
    return p->notCheckConfsFrom > 1.0 && p->ifAddClsAftConfChk != 0;
}

// Truncation towards zero that stays defined for NaN and huge values.
static long TruncToLong(double x) {
    // NaN must be caught first: it fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(x)) return 0;
    // The bounds lie just inside the 64-bit range of about 9.22e18, so whatever passes them can be
    // cast. Infinity, which strtod accepts as "inf", is caught here as well.
    if (x >= 9.2e18) return 9200000000000000000L;
    if (x <= -9.2e18) return -9200000000000000000L;
    return long(x);
}

void PrintParams(const Params *p) {
    // Shows stored values, after any wrapping. Lengths are truncated, so a maxClsLen of 7.9 prints
    // as 7, and reals are rounded to two decimals. The options outFile, quiet, proof and
    // proofBinary do not appear in the echo.
    printf("c maxClsLen=%ld; clsDensity=%ld; qsNum=%hu; maxInterval=%2.2f\n",
           TruncToLong(p->maxClsLen), long(p->clsDensity), p->qsNum, p->maxInterval);
    printf("c ifGetFirst=%d; ifLittleRand=%d; ifSortInImply=%d; ifPrepush=%d\n", p->ifGetFirst,
           p->ifLittleRand, p->ifSortInImply, p->ifPrepush);
    // ifClsOnRestart is no option of its own but is derived from restartsStrategy, which the last
    // line echoes.
    printf("c restartAft=%lu; restartAdd=%lu; ifClsOnRestart=%d; maxMinHeur=%2.2f\n",
           (unsigned long)p->restartAft, (unsigned long)p->restartAdd, IfClsOnRestart(p),
           p->maxMinHeur);
    printf("c ifLessSign=%d; notCheckConfsFrom=%2.2f; ifAddClsAftConfChk=%d; maxConfLen=%ld\n",
           p->ifLessSign, p->notCheckConfsFrom, p->ifAddClsAftConfChk, TruncToLong(p->maxConfLen));
    printf("c ifAdd1UipClause=%d; max1UIPLenToRec=%ld; incrHeur1UIP=%d; cutOff=%ld\n",
           p->ifAdd1UipClause, long(p->max1UIPLenToRec), p->incrHeur1UIP, long(p->cutOff));
    printf("c restartsStrategy=%d; restartDelayTimes=%d; restartsMaxClssToRec=%ld; "
           "ifGetFirstBackAftRestart=%d\n",
           p->restartsStrategy, p->restartDelayTimes, long(p->restartsMaxClssToRec),
           p->ifGetFirstBackAftRestart);
}
