// The entry routine through the real program: usage, unopenable file, and the
// echo of the parameters after parsing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "params.h"
#include "run_velmora.h"

namespace {

const std::vector<std::string> kDefaultEcho = {
    "c maxClsLen=7; clsDensity=6; qsNum=20; maxInterval=20.00",
    "c ifGetFirst=1; ifLittleRand=0; ifSortInImply=0; ifPrepush=0",
    "c restartAft=1000; restartAdd=0; ifClsOnRestart=1; maxMinHeur=0.50",
    "c ifLessSign=0; notCheckConfsFrom=0.10; ifAddClsAftConfChk=0; maxConfLen=16",
    "c ifAdd1UipClause=1; max1UIPLenToRec=10; incrHeur1UIP=1; cutOff=2147483647",
    "c restartsStrategy=1; restartDelayTimes=0; restartsMaxClssToRec=40; "
    "ifGetFirstBackAftRestart=1",
};

// The six parameter lines follow the input-file line and the banner.
std::vector<std::string> EchoOf(const std::vector<std::string>& options) {
    std::vector<std::string> args = {VelmoraFixture("tiny.cnf")};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<std::string> lines = SplitLines(RunVelmora(args).out);
    if (lines.size() < 8) return {};
    return std::vector<std::string>(lines.begin() + 2, lines.begin() + 8);
}

TEST(Cmdline, HeaderAndDefaultEcho) {
    std::string file = VelmoraFixture("tiny.cnf");
    VelmoraRun r = RunVelmora({file});
    std::vector<std::string> lines = SplitLines(r.out);
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "c Input File : " + file);
    EXPECT_EQ(lines[1].rfind("c Velmora 1.3; ", 0), 0u) << lines[1];
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 8), kDefaultEcho);
}

struct EchoCase {
    std::vector<std::string> options;
    // Changed parameter lines (0..5) in full; the others keep their defaults.
    std::vector<std::pair<int, std::string>> changed;
};

TEST(Cmdline, EchoAfterParsing) {
    const EchoCase cases[] = {
        // Real values truncate towards zero in the echo.
        {{"-maxClsLen", "2.5"}, {{0, "c maxClsLen=2; clsDensity=6; qsNum=20; maxInterval=20.00"}}},
        {{"-maxClsLen", "-7.9"}, {{0, "c maxClsLen=-7; clsDensity=6; qsNum=20; maxInterval=20.00"}}},
        {{"-maxClsLen", "nan"}, {{0, "c maxClsLen=0; clsDensity=6; qsNum=20; maxInterval=20.00"}}},
        {{"-maxInterval", "1e1"}, {{0, "c maxClsLen=7; clsDensity=6; qsNum=20; maxInterval=10.00"}}},
        // maxConfLen is read as an integer: "3.7" stops at the dot.
        {{"-maxConfLen", "3.7"},
         {{3, "c ifLessSign=0; notCheckConfsFrom=0.10; ifAddClsAftConfChk=0; maxConfLen=3"}}},
        // Narrow fields keep the low bits.
        {{"-qsNum", "70000"}, {{0, "c maxClsLen=7; clsDensity=6; qsNum=4464; maxInterval=20.00"}}},
        {{"-qsNum", "0"}, {{0, "c maxClsLen=7; clsDensity=6; qsNum=0; maxInterval=20.00"}}},
        {{"-ifGetFirst", "256"},
         {{1, "c ifGetFirst=0; ifLittleRand=0; ifSortInImply=0; ifPrepush=0"}}},
        {{"-ifPrepush", "255"},
         {{1, "c ifGetFirst=1; ifLittleRand=0; ifSortInImply=0; ifPrepush=-1"}}},
        {{"-restartAft", "-1"},
         {{2, "c restartAft=4294967295; restartAdd=0; ifClsOnRestart=1; maxMinHeur=0.50"}}},
        // ifClsOnRestart is derived from restartsStrategy.
        {{"-restartsStrategy", "2"},
         {{2, "c restartAft=1000; restartAdd=0; ifClsOnRestart=0; maxMinHeur=0.50"},
          {5, "c restartsStrategy=2; restartDelayTimes=0; restartsMaxClssToRec=40; "
              "ifGetFirstBackAftRestart=1"}}},
        {{"-restartsStrategy", "6"},
         {{2, "c restartAft=1000; restartAdd=0; ifClsOnRestart=0; maxMinHeur=0.50"},
          {5, "c restartsStrategy=6; restartDelayTimes=0; restartsMaxClssToRec=40; "
              "ifGetFirstBackAftRestart=1"}}},
        {{"-restartsStrategy", "-1"},
         {{2, "c restartAft=1000; restartAdd=0; ifClsOnRestart=1; maxMinHeur=0.50"},
          {5, "c restartsStrategy=-1; restartDelayTimes=0; restartsMaxClssToRec=40; "
              "ifGetFirstBackAftRestart=1"}}},
        // Malformed numbers parse as far as they go.
        {{"-clsDensity", "abc"}, {{0, "c maxClsLen=7; clsDensity=0; qsNum=20; maxInterval=20.00"}}},
        {{"-clsDensity", " +12xyz"},
         {{0, "c maxClsLen=7; clsDensity=12; qsNum=20; maxInterval=20.00"}}},
        // Unknown arguments are skipped one by one, so an option after one is seen.
        {{"-foo", "5", "-cutOff", "7"},
         {{4, "c ifAdd1UipClause=1; max1UIPLenToRec=10; incrHeur1UIP=1; cutOff=7"}}},
        {{"-foo", "-cutOff", "9"},
         {{4, "c ifAdd1UipClause=1; max1UIPLenToRec=10; incrHeur1UIP=1; cutOff=9"}}},
        // Names match whole and case-sensitively.
        {{"-cutoff", "5", "-cutOff5"}, {}},
        // The later occurrence wins; a value is consumed even if it looks like an option.
        {{"-cutOff", "5", "-cutOff", "6"},
         {{4, "c ifAdd1UipClause=1; max1UIPLenToRec=10; incrHeur1UIP=1; cutOff=6"}}},
        {{"-cutOff", "-ifLessSign", "1"},
         {{4, "c ifAdd1UipClause=1; max1UIPLenToRec=10; incrHeur1UIP=1; cutOff=0"}}},
        // An option in last place has no value and is ignored.
        {{"-cutOff", "5", "-cutOff"},
         {{4, "c ifAdd1UipClause=1; max1UIPLenToRec=10; incrHeur1UIP=1; cutOff=5"}}},
        {{"-restartsMaxClssToRec", "-3", "-ifGetFirstBackAftRestart", "0"},
         {{5, "c restartsStrategy=1; restartDelayTimes=0; restartsMaxClssToRec=-3; "
              "ifGetFirstBackAftRestart=0"}}},
    };
    for (const EchoCase& c : cases) {
        std::vector<std::string> expected = kDefaultEcho;
        for (const auto& [line, text] : c.changed) expected[line] = text;
        std::string label;
        for (const std::string& o : c.options) label += o + " ";
        EXPECT_EQ(EchoOf(c.options), expected) << "options: " << label;
    }
}

TEST(Cmdline, EveryOptionOfTheTableIsParsed) {
    // Each option set to 3 must leave the defaults of all others untouched.
    Params defaults;
    memset(&defaults, 0, sizeof defaults); // padding too, for the byte comparison
    SetDefaultParams(&defaults);
    for (size_t i = 0; i < kOptionsNum; i++) {
        const OptionSpec& opt = kOptions[i];
        if (opt.kind == ParseKind::FileName) continue;
        Params p;
        memset(&p, 0, sizeof p);
        SetDefaultParams(&p);
        const char* argv[] = {"velmora", "f.cnf", opt.name, "3"};
        ParseOptions(&p, 4, const_cast<char**>(argv));
        const char* field = reinterpret_cast<const char*>(&p) + opt.offset;
        double got = 0;
        switch (opt.kind) {
        case ParseKind::Int32: got = *reinterpret_cast<const int32_t*>(field); break;
        case ParseKind::Uint16: got = *reinterpret_cast<const uint16_t*>(field); break;
        case ParseKind::Int8: got = *reinterpret_cast<const int8_t*>(field); break;
        default: got = *reinterpret_cast<const double*>(field); break;
        }
        EXPECT_EQ(got, 3.0) << opt.name;
        // Every other byte of the record equals the defaults.
        char* a = reinterpret_cast<char*>(&p);
        char* b = reinterpret_cast<char*>(&defaults);
        size_t width = opt.kind == ParseKind::Int32 ? 4 : opt.kind == ParseKind::Uint16 ? 2
                       : opt.kind == ParseKind::Int8 ? 1 : 8;
        memcpy(a + opt.offset, b + opt.offset, width);
        EXPECT_EQ(memcmp(a, b, sizeof(Params)), 0) << opt.name << " changed another field";
    }
}

TEST(Cmdline, FlagWord) {
    Params p;
    SetDefaultParams(&p);
    EXPECT_EQ(FlagWord(&p), 0x1u | 0x4u | 0x20u); // ifGetFirst, bit 2, ifClsOnRestart
    p.ifGetFirst = 0;
    p.ifLittleRand = 1;
    p.ifSortInImply = 1;
    p.ifLessSign = 1;
    p.ifAddClsAftConfChk = 1;
    p.ifPrepush = 1;
    p.restartsStrategy = 0;
    EXPECT_EQ(FlagWord(&p), 0x2u | 0x4u | 0x8u | 0x40u | 0x80u | 0x200u);
}

TEST(Cmdline, UsageAndUnopenableFile) {
    VelmoraRun usage = RunVelmora({});
    EXPECT_EQ(usage.status, 25);
    EXPECT_EQ(usage.out, "c Usage: velmora FILE.cnf [-option value ...]\n");

    VelmoraRun missing = RunVelmora({VelmoraFixture("no_such_file.cnf"), "-cutOff", "5"});
    EXPECT_EQ(missing.status, 25);
    EXPECT_EQ(missing.out, "c Cannot open input File\n");
}

TEST(Cmdline, TraceFileIsCreatedAndStaysSilent) {
    char path[] = "/tmp/velmora_trace_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    remove(path);
    std::vector<std::string> lines =
        SplitLines(RunVelmora({VelmoraFixture("tiny.cnf"), "-outFile", path}).out);
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 8), kDefaultEcho);
    FILE* f = fopen(path, "r");
    ASSERT_NE(f, nullptr) << "trace file not created";
    EXPECT_EQ(fgetc(f), EOF) << "trace file not empty";
    fclose(f);
    remove(path);

    // A trace file that cannot be opened falls back to standard output, which
    // receives nothing either: the output is that of a run without the option
    // (up to the time and the model, which may vary between runs).
    VelmoraRun plain = RunVelmora({VelmoraFixture("tiny.cnf")});
    VelmoraRun fallback =
        RunVelmora({VelmoraFixture("tiny.cnf"), "-outFile", "/nonexistent-dir/trace"});
    EXPECT_EQ(fallback.status, plain.status);
    std::vector<std::string> a = SplitLines(plain.out), b = SplitLines(fallback.out);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); i++) {
        bool varies = a[i].rfind("c Time=", 0) == 0 || a[i].rfind("v ", 0) == 0;
        if (!varies) {
            EXPECT_EQ(a[i], b[i]);
        }
    }
}

} // namespace
