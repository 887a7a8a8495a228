// One program run judged by the answer checker.
#pragma once

#include <string>
#include <vector>

#include "answer_check.h"
#include "process_run.h"

struct CheckedRun {
  RunOutcome run;
  CheckResult check;  // a run killed at the limit counts as consistent and Unknown
};

CheckedRun run_and_check(const std::vector<std::string>& argv, OutputFormat format,
                         const CnfFormula& f, Verdict expected, double timeoutSeconds);

// One line saying what went wrong, with the start of the program's standard error.
std::string describe_failure(const CheckedRun& c);
