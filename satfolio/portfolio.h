// What the local and the MPI mode share: the options, the input, and the
// final answer with its report lines.
#pragma once

#include <string>
#include <vector>

#include "conquer.h"
#include "prep.h"
#include "race.h"
#include "report.h"

struct PortfolioOptions {
    std::string file;
    int count = 0;          // configurations to race (per rank under MPI); 0: the default
    std::vector<int> named; // --configs, in order; empty: the head of the list
    RaceSettings race;
    bool mpi = false;
    CubeOptions cube;
    bool preprocess = true; // races run on satprep's output (--no-preprocess: not)
    std::string satprep;    // the satprep program
};

// Reads the formula from the file or, for "-", standard input, decompressed
// when it is compressed, as leniently as the more lenient solver; each
// leeway taken gets a warning on standard error. *text receives the plain
// text, for the children. On failure *error says why, naming the input.
bool read_input(const std::string &path, CnfFormula *f, std::string *text, std::string *error);

// A memory file holding `text` that children inherit; `childFile` names it
// for them. Used when they cannot open the input themselves.
bool input_memfd(const std::string &text, std::string *childFile, std::string *error);

// The configurations to race: the named ones, or the first `count` of the
// list from position `first`, every `step`-th (the ranks of an MPI job take
// turns); under --proof none whose proofs may fail to check, which get a
// report line (from position 0 only, so that one rank says it).
std::vector<int> pick_configs(const PortfolioOptions &o, int count, int first, int step);

// Prints the report lines, the s line and the v lines; returns the exit status.
// A winner of -1 is satprep, which decided the formula alone.
int finish(const RaceOutcome &out, const RaceSettings &s, double wallSeconds,
           const std::string &where);

// satprep's step before a race on its output (locally, or on rank 0 of an
// MPI job).
struct PrepStep {
    PrepFiles files;
    PrepOutcome prep;
    CnfFormula simplified; // with PrepEnd::Simplified: satprep's output
    std::string text;      // and its plain text
};

enum class PrepNext { RaceSimplified, RaceOriginal, Done };

// Runs satprep on `f`, the input, within the options' time limit counted
// from `started` (satprep itself gets a tenth of it). RaceSimplified: *s is
// set to race step->simplified (its file, the proof mapping, the time left)
// and a line reports the reduction. RaceOriginal: satprep failed or its
// output is unreadable, a line says why. Done: *out holds the end (satprep's
// own checked answer, the time limit or a signal) with satprep's processor
// time. step->files is closed by remove_prep_files whatever the end.
PrepNext simplify_first(const CnfFormula &f, const PortfolioOptions &o, double started,
                        PrepStep *step, RaceSettings *s, RaceOutcome *out);

// Sets `s` to race `simplified`, read from `childFile`, with proofs mapped
// through `files` against `original`, within the time `prepSeconds` left of
// the limit.
void race_simplified(const CnfFormula &original, const PortfolioOptions &o,
                     const std::string &childFile, const PrepFiles &files, double prepSeconds,
                     RaceSettings *s);

// After a race on satprep's output that ended with `out`: the winner's model
// is extended to `f`, the original, and checked against it; satprep's time
// is added. False, with a line saying why, when the model does not extend:
// the original must be raced instead.
bool extend_winner(const CnfFormula &f, const PortfolioOptions &o, const PrepStep &step,
                   RaceOutcome *out);

// Under MPI: rank 0 reads the input and every rank gets its plain text
// through broadcasts (so the file need not be on a shared file system) and
// the formula parsed from it. False on every rank when rank 0 could not read
// it (rank 0 has said why).
bool share_input(int rank, const std::string &file, CnfFormula *f, std::string *text);

// Under MPI: whether a message of `tag` from `source` has come.
bool message_waiting(int source, int tag);

// mpirun -np K satfolio --mpi FILE ...; the exit status of this rank.
int run_mpi(PortfolioOptions o);
