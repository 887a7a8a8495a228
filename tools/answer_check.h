// Judges one program answer: its verdict, its exit status and its model,
// against the formula it was given (and a known answer when there is one).
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cnf_formula.h"

// Velmora: "c"/"s"/"v" lines and a model that lists every variable.
// Crandelvox: its report, or with an "s" line its "c"/"s"/"v" forms.
// Auto: whichever the output is; "c"/"s"/"v" lines from any program (a
// variable the model leaves out satisfies no literal).
enum class OutputFormat { Velmora, Crandelvox, Auto };
enum class Verdict { Sat, Unsat, Unknown };

struct CheckResult {
  bool consistent = false;
  Verdict verdict = Verdict::Unknown;
  std::string problem;  // why the answer is not consistent
};

// The exit status was not given: the verdict is judged without it.
constexpr int kExitNotGiven = INT_MIN;

// `expected` is the known answer, Verdict::Unknown when none is known.
// `exitStatus` is the program's exit code, -signal when a signal ended it,
// or kExitNotGiven.
CheckResult check_answer(const CnfFormula& f, OutputFormat format, std::string_view output,
                         int exitStatus, Verdict expected);

// The verdict and the model literals (in their order) of a program's output:
// the s/v form (velmora's, crandelvox's `o 1` to `o 3`, other solvers') or
// crandelvox's report, told apart as check_answer tells them. False, with
// `problem` saying why, when the output is malformed or has no single verdict.
bool read_answer(std::string_view output, OutputFormat format, Verdict* verdict,
                 std::vector<int>* model, std::string* problem);

// Index 1..varsNum: +1 true, -1 false, 0 not in the model.
using Model = std::vector<int8_t>;

// The clause index of the first clause the model leaves unsatisfied, or -1.
// A variable missing from the model satisfies no literal.
int first_falsified_clause(const CnfFormula& f, const Model& model);

// A verdict's name as the tools print it (SAT, UNSAT, UNKNOWN), and back,
// "-" also reading as UNKNOWN (false for any other name, *v unchanged).
const char* verdict_name(Verdict v);
bool parse_verdict_name(std::string_view name, Verdict* v);
// "velmora", "crandelvox" or "auto".
bool parse_output_format(std::string_view name, OutputFormat* format);

// The form `output` is written in: Crandelvox for a report (no "s" line, and
// lines other than "c" and "v" ones), else Auto for the line form.
OutputFormat detect_output_format(std::string_view output);
