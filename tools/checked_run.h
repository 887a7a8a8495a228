// One program run judged by the answer checker (and, for an UNSAT answer, the
// proof checker).
#pragma once

#include <string>
#include <vector>

#include "answer_check.h"
#include "drat_check.h"
#include "process_run.h"

struct CheckedRun {
  RunOutcome run;
  CheckResult check;  // a run killed at the limit counts as consistent and Unknown
  bool proofChecked = false;
  DratResult proof;
};

// With a `proofFile`, argv tells the program to write its proof there: an
// UNSAT answer whose proof is missing or fails to check is not consistent.
CheckedRun run_and_check(const std::vector<std::string>& argv, OutputFormat format,
                         const CnfFormula& f, Verdict expected, double timeoutSeconds,
                         const std::string& proofFile = "");

// Checks `proof` as the refutation of `f` behind the UNSAT answer in *c:
// marks it checked, and not consistent (with `what` leading the problem) when
// the proof fails.
void check_unsat_proof(const CnfFormula& f, std::string_view proof, const char* what, CheckedRun* c);

// Appends the whole file at `path` to *text; false when it cannot be read.
bool read_whole_file(const std::string& path, std::string* text);

// One line saying what went wrong, with the start of the program's standard error.
std::string describe_failure(const CheckedRun& c);
