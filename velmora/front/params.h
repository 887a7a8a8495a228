// Command-line parameters: one table drives defaults, parsing, the range
// warnings, --help and the tests.
#pragma once

#include <cstddef>
#include <cstdint>

struct Params {
    const char *outFile;
    int32_t max1UIPLenToRec;
    int32_t incrHeur1UIP;
    double maxClsLen;
    int32_t clsDensity;
    uint16_t qsNum;
    double maxInterval;
    int8_t ifGetFirst;
    int8_t ifLittleRand;
    int8_t ifSortInImply;
    int8_t ifPrepush;
    uint32_t restartAft;
    uint32_t restartAdd;
    double maxMinHeur;
    int8_t ifLessSign;
    double notCheckConfsFrom;
    int8_t ifAddClsAftConfChk;
    double maxConfLen;
    int32_t cutOff;
    int8_t ifAdd1UipClause;
    int32_t restartsStrategy;
    int32_t restartDelayTimes;
    int32_t restartsMaxClssToRec;
    int8_t ifGetFirstBackAftRestart;
    const char* proof; // DRAT proof of an UNSATISFIABLE answer
    int8_t proofBinary;
    int32_t quiet;
};

enum class ParseKind : uint8_t {
    FileName,  // the argument itself
    Int32,     // decimal integer, low 32 bits
    Uint32,    // decimal integer, low 32 bits, used unsigned
    Uint16,    // decimal integer, low 16 bits
    Int8,      // decimal integer, low 8 bits
    Real,      // floating-point text
    IntAsReal, // decimal integer stored as a double
};

struct OptionSpec {
    const char *name;
    ParseKind kind;
    double defaultValue;
    size_t offset; // of the destination field in Params
    // The values the option is meant for; others still take effect as they
    // always did (wrapped, clamped or as given) but are warned about.
    double minValue;
    double maxValue;
    bool minExcluded; // the range is minValue < x, not minValue <= x
    const char *help; // one line for --help
};

extern const OptionSpec kOptions[];
extern const size_t kOptionsNum;
extern const char *const kVelmoraVersion;

// Fills every field with its option's default.
void SetDefaultParams(Params *p);
// Scans argv from index 2: "-name value" pairs; unknown arguments are
// skipped one by one; an option with no value after it is ignored. Each
// argument ignored or misread (not a number, outside the option's range) gets
// a one-line warning on standard error.
void ParseOptions(Params *p, int argc, char **argv);
// The value the option's field holds now, as the echo and the run see it.
double StoredValue(const Params *p, const OptionSpec &opt);
// "7", "0.5", "none" (the default) and "3 to 1073741824", "more than 0" (the range).
// Both write into out, at most size bytes.
void FormatDefault(const OptionSpec &opt, char *out, size_t size);
void FormatRange(const OptionSpec &opt, char *out, size_t size);
// A one-line "velmora: warning: ..." on standard error.
void Warn(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// The usage text with every option of kOptions, and the version line, on
// standard output.
void PrintHelp();
void PrintVersion();
// ifClsOnRestart: 0 for restartsStrategy 0, 2 and 6, else 1.
int IfClsOnRestart(const Params *p);
// Cnf::flags built from the option values (flagGetFirst, ...).
uint32_t FlagWord(const Params *p);
// True for the option pair under which a few proofs miss lemmas: replays
// after every flip (notCheckConfsFrom above 1: a decision has at most about
// one conflict record per conflict, so the replay test always passes) with
// clauses learned from failed replays (ifAddClsAftConfChk not 0).
bool ReplaysMayLoseLemmas(const Params *p);
// Prints the six "c " lines that echo every parameter.
void PrintParams(const Params *p);
