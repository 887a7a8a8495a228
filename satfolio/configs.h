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

// First velmora's default, then crandelvox's strategy 0, then the others in
// the order bench/satfolio-pick.py chose them: each the one that lowered most
// the list's best-of PAR-2 on the benchmark runs (README, satfolio section).
const std::vector<SolverConfig> &solver_configs();

// The index of the configuration of that name, or -1.
int find_config(const std::string &name);

// The command line of configuration `c` on `file`. `limitSeconds` 0 passes
// no limit; an empty `proofPath` asks for no proof.
std::vector<std::string> config_argv(const SolverConfig &c, const SolverPaths &paths,
                                     const std::string &file, int limitSeconds,
                                     const std::string &proofPath);

// "a, b, c": the names of these configurations, for the reports.
std::string config_names(const std::vector<int> &configs);

// The options as one string, for the list and the reports.
std::string config_options_text(const SolverConfig &c);
