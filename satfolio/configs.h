// The ordered list of solver configurations satfolio races, and the command
// line that starts one of them.
#pragma once

#include <string>
#include <vector>

enum class SolverProgram { Velmora, Crandelvox };

struct SolverConfig {
    const char *name;
    SolverProgram program;
    std::vector<std::string> options; // beyond the file, the limit, the output form and the proof
};

struct SolverPaths {
    std::string velmora, crandelvox;
};

// velmora's default first, then the others in the order
// bench/satfolio-pick.py chose them: each the one that lowered most the list's
// best-of PAR-2 on the benchmark runs, on satprep's output (README, satfolio
// section; docs/design-decisions.md).
const std::vector<SolverConfig> &solver_configs();

// The index of the configuration of that name, or -1.
int find_config(const std::string &name);

// The command line of configuration `c` on `file`. `limitSeconds` 0 passes
// no limit; an empty `proofPath` asks for no proof.
std::vector<std::string> config_argv(const SolverConfig &c, const SolverPaths &paths,
                                     const std::string &file, int limitSeconds,
                                     const std::string &proofPath);

// True for a velmora configuration whose DRAT proofs may fail to check: one
// that replays at (nearly) every flipped decision (-notCheckConfsFrom 1 or
// more; records per conflict never exceed 1) and learns a clause from a failed
// replay (-ifAddClsAftConfChk 1), velmora's known limit. A repeated option
// counts by its last value, read as far as it is a number, as velmora reads it.
bool proof_may_fail(const SolverConfig &c);

// The configurations to race, as indexes into `list`: from `named` (all of
// the list, in order, when empty), every `step`-th from position `first`, at
// most `count`. With `proofs`, a configuration whose proofs may fail is passed
// over (the next one takes its place) and appended to *skipped.
std::vector<int> pick_configs(const std::vector<SolverConfig> &list, const std::vector<int> &named,
                              int count, int first, int step, bool proofs,
                              std::vector<int> *skipped);

// "a, b, c": the names of these configurations, for the reports.
std::string config_names(const std::vector<int> &configs);

// The options as one string, for the list and the reports.
std::string config_options_text(const SolverConfig &c);
