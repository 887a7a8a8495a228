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
//
// The time is near-linear in the proof's size apart from the propagation the
// checks themselves need: copies of one clause share one hash entry, so a
// deletion finds its clause (or finds it absent) at once, and clauses leave
// their watch lists lazily, when a walk meets them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cnf_formula.h"

enum class DratMode {
    Backward, // check only the lemmas the final conflict depends on, last to first
    Forward,  // check every lemma when it is added
};

struct DratResult {
    bool verified = false;
    bool binary = false; // the proof was read as binary DRAT
    // Why the proof fails: a malformed step, a lemma not implied (in backward
    // mode also the first one in proof order, when that is an earlier one),
    // or no conflict at the end.
    std::string problem;
    int64_t failedLemma = 0; // the number of the failing lemma (1 for the first addition), or 0
    int64_t additions = 0;
    int64_t deletions = 0;
    int64_t checked = 0;            // lemmas whose RUP check ran
    int64_t ignoredDeletions = 0;   // of clauses that were reasons of top-level units
    int64_t unmatchedDeletions = 0; // of clauses not in the database
    int64_t unusedSteps = 0;        // steps after the one that gave the final conflict
};

// What a verified backward check can hand back besides its verdict. Each
// pointer left null is not computed; in forward mode, or when the proof
// fails, nothing is filled or written.
struct DratOutputs {
    // The input clauses the check used (0-based, in file order): an
    // unsatisfiable core, as the LRAT proof uses no other input clause. (The
    // DRAT proof itself need not check against it: a lemma the check passed
    // over may then take part in another conflict and not hold.)
    std::vector<uint32_t> *core = nullptr;
    // Receives the checked proof as LRAT text: input clauses keep ids 1..m
    // in file order, each lemma the check needed gets its own id above m with
    // the clauses that make it RUP as hints (in propagation order, the false
    // clause last), deletions list ids, and an empty clause closes it.
    FILE *lrat = nullptr;
};

// True when the proof is binary DRAT: text DRAT has only printable characters
// and white space, and every binary step ends with a 0 byte.
bool drat_is_binary(std::string_view proof);

// Checks `proof` against `f` in `mode`; fills `outputs` as described there.
DratResult check_drat(const CnfFormula &f, std::string_view proof, DratMode mode,
                      const DratOutputs &outputs = {});

// One line for logs: the verdict and the counts.
std::string drat_summary(const DratResult &r);

// The clauses of `f` listed in `clauses` (0-based indices) as a DIMACS
// formula over f's variables, each clause as the input wrote it.
std::string dimacs_subset(const CnfFormula &f, const std::vector<uint32_t> &clauses);
