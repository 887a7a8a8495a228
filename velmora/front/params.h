// Command-line parameters: one table drives defaults, parsing and the tests.
#pragma once

#include <cstddef>
#include <cstdint>

struct Params {
    const char* outFile;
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
    int32_t restartAft;
    int32_t restartAdd;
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
};

enum class ParseKind : uint8_t {
    FileName,  // the argument itself
    Int32,     // decimal integer, low 32 bits
    Uint16,    // decimal integer, low 16 bits
    Int8,      // decimal integer, low 8 bits
    Real,      // floating-point text
    IntAsReal, // decimal integer stored as a double
};

struct OptionSpec {
    const char* name;
    ParseKind kind;
    double defaultValue;
    size_t offset; // of the destination field in Params
};

extern const OptionSpec kOptions[];
extern const size_t kOptionsNum;

void SetDefaultParams(Params* p);
// Scans argv from index 2: "-name value" pairs; unknown arguments are
// skipped one by one; an option with no value after it is ignored.
void ParseOptions(Params* p, int argc, char** argv);
// ifClsOnRestart: 0 for restartsStrategy 0, 2 and 6, else 1.
int IfClsOnRestart(const Params* p);
uint32_t FlagWord(const Params* p);
void PrintParams(const Params* p);
