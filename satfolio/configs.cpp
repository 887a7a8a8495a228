/*
 * Keeps the fixed table of solver configurations and turns its entries into selections, command
 * lines and report text. Configurations travel as indexes into the table, so its order is both the
 * default racing order and the identity of an entry. pick_configs chooses indexes, passing over
 * doubtful proofs when asked, and config_argv then builds the arguments for one entry. The two
 * programs spell the same requests differently, which config_argv hides from its callers.
 */
#include "configs.h"

#include <cstdlib>

const std::vector<SolverConfig> &solver_configs() {
    // Built on the first call and kept until exit, so references into it stay valid.
    static const std::vector<SolverConfig> list = {
        {"velmora", SolverProgram::Velmora, {}},
        {"crandelvox-s2", SolverProgram::Crandelvox, {"s", "2"}},
        {"velmora-double",
         SolverProgram::Velmora,
         {"-restartsStrategy", "2", "-restartAft", "100"}},
        {"crandelvox-s3", SolverProgram::Crandelvox, {"s", "3"}},
        {"velmora-prepush", SolverProgram::Velmora, {"-ifPrepush", "1"}},
        {"crandelvox-s1", SolverProgram::Crandelvox, {"s", "1"}},
        {"velmora-uip1000", SolverProgram::Velmora, {"-max1UIPLenToRec", "1000"}},
        {"crandelvox-s0", SolverProgram::Crandelvox, {"s", "0"}},
        {"crandelvox-s4", SolverProgram::Crandelvox, {"s", "4"}},
        {"velmora-nocheck", SolverProgram::Velmora, {"-notCheckConfsFrom", "0"}},
        {"velmora-restart100", SolverProgram::Velmora, {"-restartAft", "100", "-maxClsLen", "20"}},
    };
    return list;
}

int find_config(const std::string &name) {
    const std::vector<SolverConfig> &list = solver_configs();
    for (size_t i = 0; i < list.size(); ++i)
        if (name == list[i].name) return static_cast<int>(i);
    return -1;
}

// Both programs are asked for the bare s/v form, which the answer checker
// reads the same way for either, and for binary proofs, which are smaller
// and quicker to check than text ones.
std::vector<std::string> config_argv(const SolverConfig &c, const SolverPaths &paths,
                                     const std::string &file, int limitSeconds,
                                     const std::string &proofPath) {
    const bool velmora = c.program == SolverProgram::Velmora;
    // The program's path must come first, as child_exec starts argv[0]. For example, crandelvox-s2
    // with a limit of 60 and no proof gives: path, file, s 2, t 60, o 2.
    std::vector<std::string> argv = {velmora ? paths.velmora : paths.crandelvox, file};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    if (velmora) {
        if (limitSeconds > 0) argv.insert(argv.end(), {"-cutOff", std::to_string(limitSeconds)});
        argv.insert(argv.end(), {"-quiet", "1"});
        if (!proofPath.empty()) argv.insert(argv.end(), {"-proof", proofPath, "-proofBinary", "1"});
    } else {
        if (limitSeconds > 0) argv.insert(argv.end(), {"t", std::to_string(limitSeconds)});
        argv.insert(argv.end(), {"o", "2"});
        if (!proofPath.empty()) argv.insert(argv.end(), {"p", proofPath, "f", "1"});
    }
    return argv;
}

bool proof_may_fail(const SolverConfig &c) {
    if (c.program != SolverProgram::Velmora) return false;
    double notCheckConfsFrom = 0.1, ifAddClsAftConfChk = 0; // velmora's defaults
    // Options are read as name and value pairs; the bound leaves out a last name without a value.
    for (size_t i = 0; i + 1 < c.options.size(); i += 2) {
        const double value = std::strtod(c.options[i + 1].c_str(), nullptr);
        if (c.options[i] == "-notCheckConfsFrom") notCheckConfsFrom = value;
        if (c.options[i] == "-ifAddClsAftConfChk") ifAddClsAftConfChk = value;
    }
    // The cast drops the fraction, so 1.9 counts as 1 here, while the first value is compared
    // unrounded.
    return notCheckConfsFrom >= 1 && static_cast<long>(ifAddClsAftConfChk) == 1;
}

std::vector<int> pick_configs(const std::vector<SolverConfig> &list, const std::vector<int> &named,
                              int count, int first, int step, bool proofs,
                              std::vector<int> *skipped) {
    std::vector<int> all = named;
    if (all.empty())
        for (size_t i = 0; i < list.size(); ++i)
            all.push_back(static_cast<int>(i));
    std::vector<int> picked;
    int position = 0; // among the configurations that may race
    for (int k : all) {
        // Tested before the proof check, so *skipped holds just those met before the selection was
        // full.
        if (static_cast<int>(picked.size()) == count) break;
        if (proofs && proof_may_fail(list[static_cast<size_t>(k)])) {
            skipped->push_back(k);
            continue;
        }
        // With first 1 and step 3, positions 1, 4 and 7 are taken. Without the first test,
        // position 0 would also match when first is 3. The step must not be 0.
        if (position >= first && (position - first) % step == 0) picked.push_back(k);
        ++position;
    }
    return picked;
}

std::string config_names(const std::vector<int> &configs) {
    std::string names;
    for (int k : configs) {
        if (!names.empty()) names += ", ";
        // The indexes must belong to solver_configs(), not to another list given to pick_configs.
        names += solver_configs()[static_cast<size_t>(k)].name;
    }
    return names;
}

std::string config_options_text(const SolverConfig &c) {
    std::string text = c.program == SolverProgram::Velmora ? "velmora" : "crandelvox";
    for (const std::string &o : c.options)
        text += " " + o;
    return text;
}
