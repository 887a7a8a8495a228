/*
 * Drives one formula through satprep_run, then through brute force, and returns at the first
 * disagreement. The shape of the output is checked first, since later steps index by its
 * variables. An UNSAT answer then ends with the proof check if satprep decided alone. A SAT answer
 * goes on through extend_model, and the resulting model is tested on the input clause by clause.
 */
#include "prep_test_util.h"

#include "brute_force.h"
#include "run.h"

std::string round_trip(const CnfFormula& f, bool binaryProof, PrepRun* run) {
    PrepRun own;
    PrepRun& r = run ? *run : own;
    satprep_run(f, 10, binaryProof, &r);
    // Output variables keep the input's order, and every one of them occurs.
    for (int i = 2; i <= r.output.varsNum; ++i)
        if (r.map.inputOf[i] <= r.map.inputOf[i - 1]) return "output variables out of the input's order";
    std::vector<char> occurs(r.output.varsNum + 1, 0);
    for (int l : r.output.lits) occurs[l > 0 ? l : -l] = 1;
    for (int v = 1; v <= r.output.varsNum; ++v)
        if (!occurs[v]) return "the output declares variables that occur in no clause";
    Model truth;
    Verdict expected = brute_force_solve(f, &truth);
    // Unknown joins this branch when the input is unsatisfiable, because the output must then be
    // unsatisfiable too.
    if (r.verdict == Verdict::Unsat || (r.verdict == Verdict::Unknown && expected == Verdict::Unsat)) {
        if (expected != Verdict::Unsat) return "satprep says UNSAT, brute force SAT";
        Model none;
        if (r.verdict == Verdict::Unknown && brute_force_solve(r.output, &none) != Verdict::Unsat)
            return "the output is satisfiable, the input is not";
        // The output's own refutation by brute force is not a proof; when
        // satprep decided alone its proof must check.
        if (r.verdict == Verdict::Unsat) {
            std::string why = proof_problem(f, r.proof);
            if (!why.empty()) return "proof: " + why;
        }
        return "";
    }
    if (expected != Verdict::Sat) return "satprep or its output is satisfiable, the input is not";
    Model small;
    if (r.verdict == Verdict::Unknown && brute_force_solve(r.output, &small) != Verdict::Sat)
        return "the output is unsatisfiable, the input is not";
    // Stays empty when satprep itself answered SAT: the map alone must then produce the whole
    // model.
    std::vector<int> lits;
    if (r.verdict == Verdict::Unknown)
        for (int v = 1; v <= r.output.varsNum; ++v) lits.push_back(small[v] > 0 ? v : -v);
    std::vector<int8_t> model;
    std::string error;
    if (!extend_model(r.map, lits, &model, &error)) return "extension: " + error;
    Model full(model.begin(), model.end());
    int bad = first_falsified_clause(f, full);
    // The index counts from 0 and the message from 1, so index 2 is reported as clause 3.
    if (bad >= 0) return "the extended model falsifies input clause " + std::to_string(bad + 1);
    return "";
}

