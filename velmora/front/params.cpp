#include "params.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define OPT(name, kind, def) {"-" #name, ParseKind::kind, def, offsetof(Params, name)}
const OptionSpec kOptions[] = {
    OPT(outFile, FileName, 0),
    OPT(max1UIPLenToRec, Int32, 10),
    OPT(incrHeur1UIP, Int32, 1),
    OPT(maxClsLen, Real, 7.0),
    OPT(clsDensity, Int32, 6),
    OPT(qsNum, Uint16, 20),
    OPT(maxInterval, Real, 20.0),
    OPT(ifGetFirst, Int8, 1),
    OPT(ifLittleRand, Int8, 0),
    OPT(ifSortInImply, Int8, 0),
    OPT(ifPrepush, Int8, 0),
    OPT(restartAft, Int32, 1000),
    OPT(restartAdd, Int32, 0),
    OPT(maxMinHeur, Real, 0.5),
    OPT(ifLessSign, Int8, 0),
    OPT(notCheckConfsFrom, Real, 0.1),
    OPT(ifAddClsAftConfChk, Int8, 0),
    OPT(maxConfLen, IntAsReal, 16),
    OPT(cutOff, Int32, 2147483647),
    OPT(ifAdd1UipClause, Int8, 1),
    OPT(restartsStrategy, Int32, 1),
    OPT(restartDelayTimes, Int32, 0),
    OPT(restartsMaxClssToRec, Int32, 40),
    OPT(ifGetFirstBackAftRestart, Int8, 1),
    OPT(proof, FileName, 0),
    OPT(proofBinary, Int8, 0),
};
#undef OPT
const size_t kOptionsNum = sizeof(kOptions) / sizeof(kOptions[0]);

// Stores an integer in a field of the option's width, keeping the low bits.
static void StoreInt(const OptionSpec& opt, char* field, long long v) {
    switch (opt.kind) {
    case ParseKind::Int32: *reinterpret_cast<int32_t*>(field) = int32_t(v); break;
    case ParseKind::Uint16: *reinterpret_cast<uint16_t*>(field) = uint16_t(v); break;
    case ParseKind::Int8: *reinterpret_cast<int8_t*>(field) = int8_t(v); break;
    case ParseKind::IntAsReal: *reinterpret_cast<double*>(field) = double(v); break;
    default: break;
    }
}

static void SetOption(Params* p, const OptionSpec& opt, const char* text) {
    char* field = reinterpret_cast<char*>(p) + opt.offset;
    if (opt.kind == ParseKind::FileName)
        *reinterpret_cast<const char**>(field) = text;
    else if (opt.kind == ParseKind::Real)
        *reinterpret_cast<double*>(field) = strtod(text, nullptr);
    else
        StoreInt(opt, field, strtoll(text, nullptr, 10)); // stops at the first non-digit
}

void SetDefaultParams(Params* p) {
    for (const OptionSpec& opt : kOptions) {
        char* field = reinterpret_cast<char*>(p) + opt.offset;
        if (opt.kind == ParseKind::FileName)
            *reinterpret_cast<const char**>(field) = nullptr;
        else if (opt.kind == ParseKind::Real)
            *reinterpret_cast<double*>(field) = opt.defaultValue;
        else
            StoreInt(opt, field, static_cast<long long>(opt.defaultValue));
    }
}

void ParseOptions(Params* p, int argc, char** argv) {
    for (int i = 2; i < argc; i++) {
        for (const OptionSpec& opt : kOptions) {
            if (strcmp(argv[i], opt.name) != 0) continue;
            if (i + 1 < argc) SetOption(p, opt, argv[++i]);
            break;
        }
    }
}

int IfClsOnRestart(const Params* p) {
    int s = p->restartsStrategy;
    return s == 0 || s == 2 || s == 6 ? 0 : 1;
}

uint32_t FlagWord(const Params* p) {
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

// Truncation towards zero that stays defined for NaN and huge values.
static long TruncToLong(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 9.2e18) return 9200000000000000000L;
    if (x <= -9.2e18) return -9200000000000000000L;
    return long(x);
}

void PrintParams(const Params* p) {
    printf("c maxClsLen=%ld; clsDensity=%ld; qsNum=%hu; maxInterval=%2.2f\n",
           TruncToLong(p->maxClsLen), long(p->clsDensity), p->qsNum, p->maxInterval);
    printf("c ifGetFirst=%d; ifLittleRand=%d; ifSortInImply=%d; ifPrepush=%d\n", p->ifGetFirst,
           p->ifLittleRand, p->ifSortInImply, p->ifPrepush);
    // The interval options are unsigned in the context; echo them as such.
    printf("c restartAft=%lu; restartAdd=%lu; ifClsOnRestart=%d; maxMinHeur=%2.2f\n",
           (unsigned long)uint32_t(p->restartAft), (unsigned long)uint32_t(p->restartAdd),
           IfClsOnRestart(p), p->maxMinHeur);
    printf("c ifLessSign=%d; notCheckConfsFrom=%2.2f; ifAddClsAftConfChk=%d; maxConfLen=%ld\n",
           p->ifLessSign, p->notCheckConfsFrom, p->ifAddClsAftConfChk,
           TruncToLong(p->maxConfLen));
    printf("c ifAdd1UipClause=%d; max1UIPLenToRec=%ld; incrHeur1UIP=%d; cutOff=%ld\n",
           p->ifAdd1UipClause, long(p->max1UIPLenToRec), p->incrHeur1UIP, long(p->cutOff));
    printf("c restartsStrategy=%d; restartDelayTimes=%d; restartsMaxClssToRec=%ld; "
           "ifGetFirstBackAftRestart=%d\n",
           p->restartsStrategy, p->restartDelayTimes, long(p->restartsMaxClssToRec),
           p->ifGetFirstBackAftRestart);
}
