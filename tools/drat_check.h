// Checks a DRAT proof of unsatisfiability against a formula by reverse unit
// propagation (RUP): every lemma the proof adds must give a conflict by unit
// propagation when its literals are made false, using the formula and the
// lemmas added before it, and the proof must end in a conflict (the empty
// clause). Lemmas that only hold by the RAT rule are rejected as unsupported;
// neither of our solvers writes them.
//
// Text and binary DRAT are told apart by content, not by name. Deleting a
// clause that is the reason of a unit at the top level is ignored: every RUP
// lemma follows from the formula alone, so keeping a clause can never make a
// wrong proof pass.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cnf_formula.h"

enum class DratMode {
    Backward, // check only the lemmas the final conflict depends on, last to first
    Forward,  // check every lemma when it is added
};

struct DratResult {
    bool verified = false;
    bool binary = false; // the proof was read as binary DRAT
    std::string
        problem; // why the proof fails: a malformed step, the first failing lemma, no conflict
    int64_t additions = 0;
    int64_t deletions = 0;
    int64_t checked = 0;            // lemmas whose RUP check ran
    int64_t ignoredDeletions = 0;   // of clauses that were reasons of top-level units
    int64_t unmatchedDeletions = 0; // of clauses not in the database
    int64_t unusedSteps = 0;        // steps after the one that gave the final conflict
};

// True when the proof is binary DRAT: text DRAT has only printable characters
// and white space, and every binary step ends with a 0 byte.
bool drat_is_binary(std::string_view proof);

DratResult check_drat(const CnfFormula &f, std::string_view proof, DratMode mode);

// One line for logs: the verdict and the counts.
std::string drat_summary(const DratResult &r);
