// The entry routine through the real program: usage, unopenable file, and the
// echo of the parameters after parsing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <tuple>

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
std::vector<std::string> EchoOf(const std::vector<std::string> &options) {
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
        {{"-maxClsLen", "-7.9"},
         {{0, "c maxClsLen=-7; clsDensity=6; qsNum=20; maxInterval=20.00"}}},
        {{"-maxClsLen", "nan"}, {{0, "c maxClsLen=0; clsDensity=6; qsNum=20; maxInterval=20.00"}}},
        {{"-maxInterval", "1e1"},
         {{0, "c maxClsLen=7; clsDensity=6; qsNum=20; maxInterval=10.00"}}},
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
    for (const EchoCase &c : cases) {
        std::vector<std::string> expected = kDefaultEcho;
        for (const auto &[line, text] : c.changed)
            expected[line] = text;
        std::string label;
        for (const std::string &o : c.options)
            label += o + " ";
        EXPECT_EQ(EchoOf(c.options), expected) << "options: " << label;
    }
}

TEST(Cmdline, EveryOptionOfTheTableIsParsed) {
    // Each option set to 3 must leave the defaults of all others untouched.
    Params defaults;
    memset(&defaults, 0, sizeof defaults); // padding too, for the byte comparison
    SetDefaultParams(&defaults);
    for (size_t i = 0; i < kOptionsNum; i++) {
        const OptionSpec &opt = kOptions[i];
        if (opt.kind == ParseKind::FileName) continue;
        Params p;
        memset(&p, 0, sizeof p);
        SetDefaultParams(&p);
        const char *argv[] = {"velmora", "f.cnf", opt.name, "3"};
        testing::internal::CaptureStderr(); // 3 is out of range for some
        ParseOptions(&p, 4, const_cast<char **>(argv));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(StoredValue(&p, opt), 3.0) << opt.name;
        // Every other byte of the record equals the defaults.
        char *a = reinterpret_cast<char *>(&p);
        char *b = reinterpret_cast<char *>(&defaults);
        size_t width = opt.kind == ParseKind::Int32 || opt.kind == ParseKind::Uint32 ? 4
                       : opt.kind == ParseKind::Uint16                               ? 2
                       : opt.kind == ParseKind::Int8                                 ? 1
                                                                                     : 8;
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

    const std::string noFile = VelmoraFixture("no_such_file.cnf");
    VelmoraRun missing = RunVelmora({noFile, "-cutOff", "5"});
    EXPECT_EQ(missing.status, 25);
    EXPECT_EQ(missing.out, "c Cannot open input File\n");
    EXPECT_EQ(missing.err,
              "velmora: cannot open input file '" + noFile + "': No such file or directory\n");

    // The proof file: its name and the reason, after the header.
    const std::string noDir = "/no_such_dir_" + std::to_string(getpid()) + "/p.drat";
    VelmoraRun proof = RunVelmora({VelmoraFixture("tiny.cnf"), "-proof", noDir});
    EXPECT_EQ(proof.status, 25);
    std::vector<std::string> lines = SplitLines(proof.out);
    ASSERT_EQ(lines.size(), 9u) << proof.out;
    EXPECT_EQ(lines[8], "c Cannot open proof file '" + noDir + "': No such file or directory");
    VelmoraRun quiet = RunVelmora({VelmoraFixture("tiny.cnf"), "-quiet", "1", "-proof", noDir});
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "c Cannot open proof file '" + noDir + "': No such file or directory\n");
}

// More clauses than the problem line announces: all are read (the answer
// depends on the last one), with a warning.
TEST(Cmdline, MoreClausesThanAnnouncedWarns) {
    const std::string file = VelmoraFixture("more_clauses_than_declared.cnf");
    VelmoraRun r = RunVelmora({file, "-quiet", "1"});
    EXPECT_EQ(r.status, 10);
    EXPECT_EQ(SplitLines(r.out)[0], "s SATISFIABLE"); // the model is checked in the verdict tests
    EXPECT_EQ(r.err, "velmora: warning: " + file +
                         " holds 3 clauses, more than the 1 its problem line announces; all are "
                         "read\n");
    // As many as announced, or fewer: no warning.
    for (const char *quiet : {"tiny.cnf", "zero_clauses.cnf"})
        EXPECT_EQ(RunVelmora({VelmoraFixture(quiet)}).err, "") << quiet;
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
    FILE *f = fopen(path, "r");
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

namespace {

struct WarningCase {
    std::vector<std::string> options;  // after the file
    std::vector<std::string> warnings; // standard error, line by line
};

// Arguments that are ignored or misread keep their effect (the echo cases
// above), and each gets one warning line; standard output has none.
const char *const kProofMayNotCheck =
    "-proof with -notCheckConfsFrom above 1 and -ifAddClsAftConfChk 1: replays run after every "
    "flip and learn clauses, and the proof may then not check";

TEST(Cmdline, WarningsForIgnoredAndMisreadArguments) {
    const WarningCase cases[] = {
        {{"-restartAft", "abc"}, {"-restartAft 'abc' is not a whole number; read as 0"}},
        {{"-clsDensity", " +12xyz"}, {"-clsDensity ' +12xyz' is not a whole number; read as 12"}},
        {{"-maxConfLen", "3.7"}, {"-maxConfLen '3.7' is not a whole number; read as 3"}},
        {{"-maxMinHeur", "0.5x"}, {"-maxMinHeur '0.5x' is not a number; read as 0.5"}},
        {{"-restartDelayTimes", "99999999999999999999"},
         {"-restartDelayTimes '99999999999999999999' is not a whole number; read as -1"}},
        {{"-qsNum", "70000"}, {"-qsNum 70000 is out of range (1 to 65535); read as 4464"}},
        {{"-restartAft", "-1"},
         {"-restartAft -1 is out of range (0 to 4294967295); read as 4294967295"}},
        {{"-ifPrepush", "255"}, {"-ifPrepush 255 is out of range (0 to 1); read as -1"}},
        {{"-ifGetFirst", "2"}, {"-ifGetFirst 2 is out of range (0 to 1)"}},
        {{"-maxClsLen", "2.5"}, {"-maxClsLen 2.5 is out of range (3 to 1073741824)"}},
        {{"-maxInterval", "0"}, {"-maxInterval 0 is out of range (more than 0)"}},
        {{"-maxMinHeur", "nan"}, {"-maxMinHeur nan is out of range (0 to 1)"}},
        {{"-foo", "5", "-cutOff", "7"},
         {"unknown argument '-foo' ignored", "unknown argument '5' ignored"}},
        {{"-restartAft", "-ifLessSign", "1"},
         {"-restartAft '-ifLessSign' is not a whole number; read as 0",
          "unknown argument '1' ignored"}},
        {{"-cutOff", "5", "-cutOff"}, {"-cutOff has no value and is ignored"}},
        {{"--help"}, {"'--help' is read only in place of the file name; ignored here"}},
        // A proof under replays after every flip (any value above 1) that learn clauses.
        {{"-proof", "/dev/null", "-notCheckConfsFrom", "1e9", "-ifAddClsAftConfChk", "1"},
         {kProofMayNotCheck}},
        {{"-ifAddClsAftConfChk", "1", "-notCheckConfsFrom", "1.0001", "-proof", "/dev/null"},
         {kProofMayNotCheck}},
        {{"-proof", "/dev/null", "-notCheckConfsFrom", "1", "-ifAddClsAftConfChk", "1"}, {}},
        {{"-proof", "/dev/null", "-notCheckConfsFrom", "1e9"}, {}},
        {{"-notCheckConfsFrom", "1e9", "-ifAddClsAftConfChk", "1"}, {}},
        // Values in range, in every notation the parser takes, pass in silence.
        {{"-restartAft", "3000000000", "-maxMinHeur", "2.5e-1", "-qsNum", "65535", "-cutOff", " 5"},
         {}},
    };
    for (const WarningCase &c : cases) {
        std::vector<std::string> args = {VelmoraFixture("tiny.cnf")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        VelmoraRun r = RunVelmora(args);
        std::vector<std::string> expected;
        for (const std::string &w : c.warnings)
            expected.push_back("velmora: warning: " + w);
        EXPECT_EQ(SplitLines(r.err), expected) << c.options[0];
        EXPECT_EQ(r.out.find("warning"), std::string::npos) << c.options[0];
        EXPECT_EQ(r.status, 10) << c.options[0];
    }
}

// The file name comes first: an option in its place is taken as a file name
// as always, and says so.
TEST(Cmdline, OptionsBeforeTheFile) {
    std::string file = VelmoraFixture("tiny.cnf");
    VelmoraRun r = RunVelmora({"-cutOff", "5", file});
    EXPECT_EQ(r.status, 25);
    EXPECT_EQ(r.out, "c Cannot open input File\n");
    EXPECT_EQ(
        SplitLines(r.err),
        (std::vector<std::string>{
            "velmora: warning: '-cutOff' is taken as the file name; options go after the file",
            "velmora: warning: unknown argument '5' ignored",
            "velmora: warning: unknown argument '" + file + "' ignored",
            "velmora: cannot open input file '-cutOff': No such file or directory"}));
}

TEST(Cmdline, HelpListsEveryOptionOfTheTable) {
    for (const char *flag : {"-h", "--help"}) {
        VelmoraRun r = RunVelmora({flag});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        std::vector<std::string> lines = SplitLines(r.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "Usage: velmora FILE [-option value ...]");
        // The option rows are the table, in its order, nothing else.
        std::vector<std::string> rows;
        for (const std::string &l : lines)
            if (l.rfind("  -", 0) == 0) rows.push_back(l);
        ASSERT_EQ(rows.size(), kOptionsNum) << r.out;
        for (size_t i = 0; i < kOptionsNum; i++) {
            const OptionSpec &opt = kOptions[i];
            char def[32], range[64];
            FormatDefault(opt, def, sizeof def);
            FormatRange(opt, range, sizeof range);
            std::string row = rows[i];
            EXPECT_EQ(row.rfind(std::string("  ") + opt.name + " ", 0), 0u) << row;
            EXPECT_NE(row.find(std::string("  ") + def + "  "), std::string::npos) << row;
            EXPECT_NE(row.find(std::string("  ") + range + "  "), std::string::npos) << row;
            EXPECT_NE(row.find(opt.help), std::string::npos) << row;
        }
    }
    VelmoraRun v = RunVelmora({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, std::string("velmora ") + kVelmoraVersion + "\n");
}

// -quiet 1 leaves the s and v lines, -quiet 2 adds the statistics; error
// messages then go to standard error.
TEST(Cmdline, QuietOutput) {
    std::string tiny = VelmoraFixture("tiny.cnf");
    VelmoraRun full = RunVelmora({tiny});
    std::vector<std::string> all = SplitLines(full.out);
    std::vector<std::string> sv, svStats;
    for (const std::string &l : all) {
        bool isSv = l.rfind("s ", 0) == 0 || l.rfind("v ", 0) == 0;
        bool isStats = l.rfind("c Time=", 0) == 0 || l.rfind("c D2ConfsChkMinImplLvl=", 0) == 0;
        if (isSv) sv.push_back(l.substr(0, 2));
        if (isSv || isStats) svStats.push_back(l.substr(0, 7));
    }
    auto kinds = [](const std::string &out, size_t len) {
        std::vector<std::string> k;
        for (const std::string &l : SplitLines(out))
            k.push_back(l.substr(0, len));
        return k;
    };
    VelmoraRun q1 = RunVelmora({tiny, "-quiet", "1"});
    EXPECT_EQ(q1.status, 10);
    EXPECT_EQ(kinds(q1.out, 2), sv) << q1.out;
    VelmoraRun q2 = RunVelmora({tiny, "-quiet", "2"});
    EXPECT_EQ(q2.status, 10);
    EXPECT_EQ(kinds(q2.out, 7), svStats) << q2.out;
    ASSERT_EQ(svStats.size(), 4u) << full.out;

    std::string bad = VelmoraFixture("err_not_integer.cnf");
    VelmoraRun e = RunVelmora({bad, "-quiet", "1"});
    EXPECT_EQ(e.status, 25);
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(e.err, "c " + bad + ":2: \"x\" is not an integer\n");
    VelmoraRun missing = RunVelmora({VelmoraFixture("no_such_file.cnf"), "-quiet", "2"});
    EXPECT_EQ(missing.status, 25);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(SplitLines(missing.err)[0], "c Cannot open input File");
}

} // namespace

namespace {

using OptionRow = std::tuple<std::string, std::string, std::string>; // option, default, range

// The cells of a --help row: columns are separated by two blanks or more.
std::vector<std::string> HelpCells(const std::string &row) {
    std::vector<std::string> cells;
    size_t at = row.find_first_not_of(' ');
    while (at != std::string::npos) {
        size_t gap = row.find("  ", at);
        cells.push_back(row.substr(at, gap - at));
        at = gap == std::string::npos ? gap : row.find_first_not_of(' ', gap);
    }
    return cells;
}

// The cells of a Markdown table row "| a | b | c |".
std::vector<std::string> TableCells(const std::string &row) {
    std::vector<std::string> cells;
    for (size_t at = 2, bar; (bar = row.find(" |", at)) != std::string::npos; at = bar + 3)
        cells.push_back(row.substr(at, bar - at));
    return cells;
}

// The README's options reference (the table of its velmora section) and
// --help list the same options, in the same order, with the same defaults
// and ranges.
TEST(Cmdline, ReadmeOptionsTableMatchesHelp) {
    std::vector<OptionRow> help;
    for (const std::string &l : SplitLines(RunVelmora({"--help"}).out)) {
        if (l.rfind("  -", 0) != 0) continue;
        std::vector<std::string> cells = HelpCells(l);
        ASSERT_EQ(cells.size(), 4u) << l;
        help.emplace_back(cells[0], cells[1], cells[2]);
    }
    std::ifstream readme(std::string(FIXTURES_DIR) + "/../../README.md");
    ASSERT_TRUE(readme.good());
    std::vector<OptionRow> table;
    bool inSection = false;
    for (std::string l; std::getline(readme, l);) {
        if (l.rfind("## ", 0) == 0) inSection = l == "## velmora";
        if (!inSection || l.rfind("| `-", 0) != 0) continue;
        std::vector<std::string> cells = TableCells(l);
        ASSERT_GE(cells.size(), 3u) << l;
        table.emplace_back(cells[0].substr(1, cells[0].size() - 2), cells[1], cells[2]);
    }
    EXPECT_EQ(help.size(), kOptionsNum);
    EXPECT_EQ(table, help);
}

} // namespace
