// The search trace: for a fixed set of formulas and option sets, the verdict
// and the exact statistics lines (nodes, conflict-check and restart counters)
// of every run. A change of data layout or speed must leave all of them as
// recorded; a difference means the search itself changed.
//
// To record the trace anew (only when a change of the search is intended):
//   VELMORA_TRACE_RECORD=tests/fixtures/velmora/trace/expected.tsv
//   build/tests/velmora_tests --gtest_filter='VelmoraTrace.*'
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_velmora.h"

namespace {

const std::string kTraceDir = std::string(FIXTURES_DIR) + "/velmora/trace/";

struct OptionSet {
    std::string name;
    std::vector<std::string> args;
};

std::vector<OptionSet> ReadOptionSets() {
    std::vector<OptionSet> sets;
    std::ifstream in(kTraceDir + "options.tsv");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        OptionSet s;
        words >> s.name;
        for (std::string w; words >> w;)
            s.args.push_back(w);
        sets.push_back(s);
    }
    return sets;
}

// Uniform random 3-SAT with ratio/100 clauses per variable from a seeded
// splitmix64, so the same arguments give the same file everywhere.
std::string WriteRandom3Sat(int vars, uint64_t seed, int ratio) {
    uint64_t state = seed * 1000003u + uint64_t(vars);
    auto next = [&state]() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    };
    const int clauses = vars * ratio / 100;
    std::ostringstream text;
    text << "p cnf " << vars << ' ' << clauses << '\n';
    for (int c = 0; c < clauses; ++c) {
        int v[3];
        for (int i = 0; i < 3; ++i) {
            bool fresh;
            do {
                v[i] = int(next() % uint64_t(vars)) + 1;
                fresh = true;
                for (int j = 0; j < i; ++j)
                    fresh = fresh && v[j] != v[i];
            } while (!fresh);
            text << ((next() & 1) ? -v[i] : v[i]) << ' ';
        }
        text << "0\n";
    }
    std::string path = ::testing::TempDir() + "velmora_trace_r3_" + std::to_string(getpid()) + "_" +
                       std::to_string(vars) + "_" + std::to_string(ratio) + "_" +
                       std::to_string(seed) + ".cnf";
    std::ofstream(path) << text.str();
    return path;
}

struct TraceFile {
    std::string name; // as written in the trace
    std::string path;
};

std::vector<TraceFile> TraceFiles() {
    std::vector<TraceFile> files;
    for (const char *f : {"tiny.cnf", "split_clause.cnf", "several_per_line_unsat.cnf",
                          "restart_clause_premises_sat.cnf", "repeat_and_tautology.cnf"})
        files.push_back({f, VelmoraFixture(f)});
    for (const char *f : {"php_8_7_unsat.cnf", "basic.cnf"})
        files.push_back({f, std::string(FIXTURES_DIR) + "/crandelvox/" + f});
    // Near the threshold up to 220 variables; 250 a little below it, where
    // every option set still answers in well under a second.
    struct Random {
        int vars;
        uint64_t seed;
        int ratio;
    };
    const Random randoms[] = {{100, 1, 426}, {100, 2, 426},  {130, 1, 426}, {130, 2, 426},
                              {160, 1, 426}, {160, 2, 426},  {190, 1, 426}, {190, 2, 426},
                              {220, 3, 426}, {220, 10, 426}, {250, 1, 400}, {250, 2, 400}};
    for (const Random &r : randoms)
        files.push_back({"r3-" + std::to_string(r.vars) + "-" + std::to_string(r.seed) + "-" +
                             std::to_string(r.ratio),
                         WriteRandom3Sat(r.vars, r.seed, r.ratio)});
    return files;
}

// "s ...", then both statistics lines without the time, tab-separated.
std::string TraceOf(const std::string &out) {
    std::string verdict, stats;
    for (const std::string &line : SplitLines(out)) {
        if (line.rfind("s ", 0) == 0) verdict = line;
        if (line.rfind("c Time=", 0) == 0) {
            size_t semi = line.find("; ");
            stats += semi == std::string::npos ? line : line.substr(semi + 2);
        }
        if (line.rfind("c D2ConfsChkMinImplLvl=", 0) == 0) {
            stats += '\t';
            stats.append(line, 2);
        }
    }
    return verdict + "\t" + stats;
}

std::map<std::string, std::string> ReadExpected() {
    std::map<std::string, std::string> expected;
    std::ifstream in(kTraceDir + "expected.tsv");
    for (std::string line; std::getline(in, line);) {
        size_t t1 = line.find('\t');
        size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string::npos) continue;
        expected[line.substr(0, t2)] = line.substr(t2 + 1);
    }
    return expected;
}

TEST(VelmoraTrace, EveryRunRepeatsItsRecordedStatistics) {
    const std::vector<OptionSet> sets = ReadOptionSets();
    ASSERT_GE(sets.size(), 5u);
    const std::map<std::string, std::string> expected = ReadExpected();
    const char *record = std::getenv("VELMORA_TRACE_RECORD");
    std::ostringstream recorded;
    size_t compared = 0;
    for (const TraceFile &f : TraceFiles()) {
        for (const OptionSet &s : sets) {
            std::vector<std::string> args{f.path};
            args.insert(args.end(), s.args.begin(), s.args.end());
            VelmoraRun r = RunVelmora(args);
            ASSERT_TRUE(r.status == 10 || r.status == 20) << f.name << " " << s.name << "\n"
                                                          << r.out;
            const std::string key = f.name + "\t" + s.name;
            const std::string got = TraceOf(r.out);
            recorded << key << '\t' << got << '\n';
            if (record) continue;
            auto it = expected.find(key);
            ASSERT_NE(it, expected.end()) << key << " has no recorded trace";
            EXPECT_EQ(got, it->second) << key;
            ++compared;
        }
    }
    if (record) {
        std::ofstream(record) << recorded.str();
        GTEST_SKIP() << "trace recorded into " << record;
    }
    EXPECT_EQ(compared, expected.size())
        << "the recorded trace lists runs this test no longer makes";
}

} // namespace
