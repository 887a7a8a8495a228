// satprep in one call, for tests and fuzzing: the formula in, the simplified
// formula, its map and the proof out, all in memory.
#pragma once

#include <string>

#include "answer_check.h"
#include "mapfile.h"

struct PrepRun {
    Verdict verdict = Verdict::Unknown; // decided by simplification alone, or Unknown
    CnfFormula output;                  // renumbered
    PrepMap map;
    std::string proof;                  // DRAT in the input's numbering
    PrepStats stats;
};

// Simplifies `f` within `timeLimit` seconds; the proof is binary with `binaryProof`.
void satprep_run(CnfFormula f, double timeLimit, bool binaryProof, PrepRun* r);
