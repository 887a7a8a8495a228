// A solver's answer as satfolio trusts it: judged by the project's answer
// checker against the formula before anything of it is believed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "answer_check.h"
#include "cnf_formula.h"

struct SolverAnswer {
    Verdict verdict = Verdict::Unknown;
    std::vector<int> model; // signed literals of a SATISFIABLE answer, every variable once
};

// Reads the s/v output of a solver that ended with `exitStatus`. False with
// `problem` set when the output is no consistent answer (a crash, garbage, a
// model that fails a clause); an honest UNKNOWN is consistent.
bool judge_solver_output(const CnfFormula &f, std::string_view output, int exitStatus,
                         SolverAnswer *answer, std::string *problem);

// The answer in s/v form, as judge_solver_output reads it back.
std::string answer_text(const SolverAnswer &a);

// Writes the s line and, for a model, the v lines to standard output.
void print_answer(const SolverAnswer &a);

// The exit status scripts expect for `v`: 10 SAT, 20 UNSAT, 0 no answer.
int answer_exit_status(Verdict v);
