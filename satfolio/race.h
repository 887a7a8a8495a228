// The race: every configuration as a child process on the same formula; the
// first answer that survives checking wins and every other child is stopped.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "answer.h"
#include "configs.h"

// Set when the race runs on satprep's output: a solver's proof is mapped
// back to the original numbering and checked, after satprep's own proof,
// against `original` instead of the formula raced.
struct ProofMapping {
    const CnfFormula *original = nullptr; // none: proofs are checked as they are
    std::string satprep, map, prepProof, dir;
};

struct RaceSettings {
    std::vector<int> configs; // indexes into solver_configs(), in start order
    SolverPaths paths;
    std::string childFile;      // the name the children read the formula from
    int limitSeconds = 0;       // wall-clock limit of the race; 0 none
    int solverLimitSeconds = 0; // each solver's own processor-time limit; 0 none
    double graceSeconds = 1;
    bool checkProofs = false;
    std::string proofDir;
    std::string label; // starts every report line (the rank under MPI)
    ProofMapping mapping;
};

enum class RaceEnd { Answer, Exhausted, Limit, Signal, Stopped };

struct RaceOutcome {
    RaceEnd end = RaceEnd::Exhausted;
    SolverAnswer answer;
    int winner = -1;    // configuration index
    double seconds = 0; // from the start of the race to the answer
    bool proofChecked = false;
    int signal = 0;        // with RaceEnd::Signal
    double cpuSeconds = 0; // of every child, checkers included
    int processes = 0;
};

// `poll`, when given, is called at least every `pollSeconds`; when it returns
// true the race ends as RaceEnd::Stopped (under MPI: another rank won, or the
// job is stopping).
void run_race(const CnfFormula &f, const RaceSettings &s, const std::function<bool()> &poll,
              double pollSeconds, RaceOutcome *out);
