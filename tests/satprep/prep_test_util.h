// Shared by satprep's tests: how a proof is judged and how many seeds run.
#pragma once

#include <cstdlib>
#include <string>

#include "cnf_formula.h"
#include "drat_check.h"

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
