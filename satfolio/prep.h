// satfolio's simplification step: satprep, run as a child program on the
// input; a model of its output is extended back and a proof over its output
// mapped back with satprep again, and every answer is then judged against the
// original formula.
#pragma once

#include <string>

#include "answer.h"
#include "race.h"

// satprep's files for one run: unnamed files in --tmpdir, so that nothing
// stays behind whatever ends satfolio, reached by every child through their
// /proc/self/fd names (they are inherited).
struct PrepFiles {
    std::string dir;                      // where they are made (--tmpdir)
    int outFd = -1, mapFd = -1, proofFd = -1; // -1: not made
    std::string out, map, proof;          // their names
};

enum class PrepEnd { Simplified, Decided, Failed, Limit, Signal };

struct PrepOutcome {
    PrepEnd end = PrepEnd::Failed;
    SolverAnswer answer;       // with Decided, judged against the original
    bool proofChecked = false; // with Decided UNSATISFIABLE under --proof
    std::string problem;       // with Failed: why satprep's result is not used
    int signal = 0;            // with Signal
    double seconds = 0, cpuSeconds = 0;
};

// Makes the files in s.proofDir and runs `satprep s.childFile -o OUT --map
// MAP [--proof PROOF --binary-proof] [--time-limit timeLimit]` (the proof
// under s.checkProofs; no limit when timeLimit is 0), waiting for it until
// the wall-clock `deadline` (0: none) or SIGINT, SIGTERM, SIGHUP. A decision
// of satprep's own is judged against `original` (a model by the answer
// checker, an UNSATISFIABLE by checking PROOF under s.checkProofs); one that
// fails, a crash, an error exit or unreadable output end as Failed. *files
// holds what was made; remove_prep_files closes it whatever the end.
void run_satprep(const CnfFormula &original, const std::string &satprep, const RaceSettings &s,
                 double deadline, int timeLimit, PrepFiles *files, PrepOutcome *out);

// Turns `model` of the simplified formula into a model of `original` with
// `satprep --extend MAP` and judges it against `original`. False with
// *problem set when satprep fails or the result does not check.
bool extend_model(const CnfFormula &original, const std::string &satprep, const PrepFiles &files,
                  const SolverAnswer &model, SolverAnswer *extended, std::string *problem);

// Runs in a proof check child: maps the solver's proof in the file open at
// `proofFd` (close-on-exec) with `satprep --map-proof`, and puts satprep's
// own proof followed by the mapped one into *proof. False with *error set
// when satprep fails or a file cannot be read.
bool combined_proof(const ProofMapping &m, int proofFd, std::string *proof, std::string *error);

// Under MPI: rank 0 reads satprep's map and, when made, its proof to send
// them to the other ranks. False when a file cannot be read.
bool read_prep_files(const PrepFiles &files, std::string *map, std::string *proof);

// Under MPI, on the other ranks: makes unnamed files in `dir` holding the map
// and, when `withProof`, the proof rank 0 sent, for the proof checks there.
// False with *error set when a file cannot be made or written.
bool make_prep_files(const std::string &dir, const std::string &map, const std::string &proof,
                     bool withProof, PrepFiles *files, std::string *error);

// "satprep left V variables and C clauses of ... and ..., in T s, cpu P s":
// what satprep's output keeps of `original`, and its cost.
std::string prep_summary(const CnfFormula &original, const CnfFormula &simplified,
                         const PrepOutcome &prep);

// Closes satprep's files, which frees them.
void remove_prep_files(PrepFiles *files);
