// Reproducers of wrong answers and livelocks found by differential runs, each
// with the options that showed it. Every answer must be the known verdict and
// every model must satisfy the file's clauses.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "answer_check.h"
#include "cnf_formula.h"
#include "run_velmora.h"

namespace {

struct Reproducer {
    const char *file;
    Verdict expected;
    std::vector<std::string> options;
    const char *fault; // what went wrong before the mend
};

#define CONFLICT_CHECKS "-notCheckConfsFrom", "1e9", "-ifAddClsAftConfChk", "1"
const char *const kConditionalUip = "a first-UIP clause resolved from a clause that holds only "
                                    "while its owner stays was kept for good: UNSATISFIABLE";

const Reproducer kReproducers[] = {
    {"conditional_uip_r3-139v-a.cnf", Verdict::Sat, {CONFLICT_CHECKS}, kConditionalUip},
    {"conditional_uip_r3-b.cnf", Verdict::Sat, {CONFLICT_CHECKS}, kConditionalUip},
    {"conditional_uip_r3-c.cnf", Verdict::Sat, {CONFLICT_CHECKS}, kConditionalUip},
    {"conditional_uip_r3-d.cnf", Verdict::Sat, {CONFLICT_CHECKS}, kConditionalUip},
    {"conditional_uip_r3-d.cnf",
     Verdict::Sat,
     {CONFLICT_CHECKS, "-ifPrepush", "1"},
     kConditionalUip},
    {"conditional_uip_r3-e.cnf",
     Verdict::Sat,
     {"-maxClsLen", "1000", "-maxConfLen", "1000", "-clsDensity", "1000", CONFLICT_CHECKS},
     kConditionalUip},
    {"conditional_uip_r3-e-reduced.cnf",
     Verdict::Sat,
     {"-clsDensity", "1000", CONFLICT_CHECKS},
     kConditionalUip},
    // A contradiction on an active-implication variable with a reason was
    // taken without walking its cone, so a flipped decision's involvement was
    // undercounted and its replays declared the branch exhausted.
    {"replay_ais_contradiction_sat.cnf",
     Verdict::Sat,
     {"-notCheckConfsFrom", "1e9", "-maxClsLen", "1000", "-maxConfLen", "1000", "-clsDensity",
      "1000"},
     "a second branch taken as exhausted after too few replays: UNSATISFIABLE"},
    {"replay_ais_contradiction_sat.cnf",
     Verdict::Sat,
     {CONFLICT_CHECKS, "-maxClsLen", "1000", "-maxConfLen", "1000", "-clsDensity", "1000"},
     "a second branch taken as exhausted after too few replays: UNSATISFIABLE"},
    {"restart_clause_premises_sat.cnf",
     Verdict::Sat,
     {"-restartsStrategy", "0", "-restartAft", "3", "-notCheckConfsFrom", "5"},
     "a restart clause kept a replayed premise as assigned: UNSATISFIABLE"},
    // Intervals that never move past the conflict count restarted at every
    // decision and never finished.
    {"conditional_uip_r3-b.cnf",
     Verdict::Sat,
     {"-restartsStrategy", "7", "-restartAft", "1"},
     "unknown strategy: restart at every decision"},
    {"conditional_uip_r3-b.cnf",
     Verdict::Sat,
     {"-restartsStrategy", "2", "-restartAft", "0"},
     "doubling a zero interval: restart at every decision"},
    {"conditional_uip_r3-b.cnf",
     Verdict::Sat,
     {"-restartsStrategy", "6", "-restartAft", "0"},
     "doubling a zero interval: restart at every decision"},
};

class Regression : public ::testing::TestWithParam<Reproducer> {};

TEST_P(Regression, AnswersRightWithTheOptionsThatFailed) {
    const Reproducer &r = GetParam();
    const std::string path = VelmoraFixture(r.file);
    CnfFormula f;
    std::string error;
    ASSERT_TRUE(read_cnf_file(path.c_str(), &f, &error)) << r.file << ": " << error;
    // The limit only turns a livelock into a failure instead of a hang.
    std::vector<std::string> args{path, "-cutOff", "10"};
    args.insert(args.end(), r.options.begin(), r.options.end());
    VelmoraRun run = RunVelmora(args);
    CheckResult c = check_answer(f, OutputFormat::Velmora, run.out, run.status, r.expected);
    EXPECT_TRUE(c.consistent) << r.file << " (" << r.fault << "): " << c.problem;
    EXPECT_EQ(c.verdict, r.expected) << r.file << " (" << r.fault << ")";
}

#undef CONFLICT_CHECKS

// Prints a case as its file and options, e.g. "conditional_uip_r3-b.cnf
// -restartsStrategy 7 -restartAft 1": the test framework and ctest name each
// case by this text, which would otherwise be the record's raw bytes.
void PrintTo(const Reproducer &r, std::ostream *out) {
    *out << r.file;
    for (const std::string &option : r.options) *out << ' ' << option;
}

INSTANTIATE_TEST_SUITE_P(Velmora, Regression, ::testing::ValuesIn(kReproducers));

} // namespace
