// Shared by satprep's tests: how a proof is judged and how many seeds run.
#pragma once

#include <cstdlib>
#include <string>

#include "cnf_formula.h"
#include "drat_check.h"

struct PrepRun;

// Simplifies `f` in process and checks the result against brute force: the
// same verdict, output variables in the input's order and each occurring, a
// model of the output extends to one of `f`, a decision satprep reaches
// alone has a proof that checks. Empty, or the first fault.
// With `run`, the run is kept there.
std::string round_trip(const CnfFormula& f, bool binaryProof, PrepRun* run = nullptr);

// Empty when `proof` (text or binary DRAT) refutes `original`, else why not.
// The one place that says how proofs are checked.
inline std::string proof_problem(const CnfFormula& original, const std::string& proof) {
    DratResult d = check_drat(original, proof, DratMode::Backward);
    return d.verified ? "" : d.problem + " (" + drat_summary(d) + ")";
}

// The sanitizer build runs a fifth of the seeds.
inline int satprep_test_seeds(int full) {
#ifdef SATPREP_SANITIZED
    return full / 5;
#else
    return full;
#endif
}
