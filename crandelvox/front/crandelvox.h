// The front end of crandelvox: the formula as read (St_dnf), the command
// line, the reader, set-up and the run driver. The search data lives in
// store.h, the search itself in engine.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "store.h"

// ---------------------------------------------------------------- records
// The formula as read, and the run parameters.
struct St_dnf {
    int32_t* lits;       // owning: codes of all stored clauses, clause after clause
    int32_t** cl_begin;  // owning: cl_begin[i] = first code of clause i, cl_begin[nb_cl] = end
    int32_t nb_var;      // variables on the problem line
    int32_t nb_cl;       // announced count while reading, stored count after
    int32_t* var_level;  // owning: level per variable (valid when nb_var_level != 0)
    int32_t nb_var_level;
    int32_t nb_zero_level;  // level values equal to 0
    int32_t max_level;      // largest level value, 0 without a level section
    int32_t last_cl_class;  // class of the last stored clause (bands of the level table)
    int32_t backtrack_limit;
    int32_t strategy;        // 0 to 4
    int32_t run_time_limit;  // seconds of processor time
};

// What the command line asks beyond the search: the form of the output and
// the proof file.
struct RunOptions {
    int32_t output_form;     // 0 report, 1 report as c lines + s/v, 2 s/v only, 3 s/v + statistics
    const char* proof_file;  // nullptr: no proof
    int32_t proof_binary;    // 1: binary DRAT, 0: text
};
extern RunOptions run_options;

// ---------------------------------------------------------------- front end routines

// Command line: fills the run parameters and run_options; returns 0 to go
// on, 1 after the usage text was printed (exit status 1), 2 after the help
// or version text (exit status 0).
int read_command_line(int argc, char** argv, St_dnf* dnf);
// SIGINT, SIGTERM and SIGXCPU set stop_signal; a second SIGINT ends the
// process at once.
void install_stop_signals();
// How reading the input ended. Only READ_OK leaves clauses in St_dnf.
enum ReadOutcome {
    READ_OK = 0,
    READ_FORMAT_ERROR, // described on stderr; the caller adds "input file format error"
    READ_FAILED,       // a failure with its own message on stderr (open, read, sizes)
};
// Reads the DIMACS file (or "-") into dnf. Whatever the outcome, nothing is
// left allocated but what St_dnf then holds.
ReadOutcome raspok_dnf(const char* file_name, St_dnf* dnf);
// Class of the last stored clause, the number of bands of the level table.
int32_t last_clause_class(const St_dnf* dnf);
// Reads the file and runs the search on it; returns the exit status (1
// after an input error, whose message is printed).
int OnBase_m1(const char* file_name, St_dnf* dnf);
int base_BO83_rs(St_dnf* dnf);
// What the loop of search runs keeps for the report.
struct SearchTotals {
    int32_t max_cnf;    // largest cube count a run ended with
    int32_t tree_depth; // deepest level a run reached
    int stopped_by;     // the signal that ended the search, 0 for none
};
// Fills a fresh record from the formula read into dnf: sizes and scalars,
// the strategy and the level table, then the database (dnf's clause
// stores pass to the record).
void set_up_search(St_dnf* dnf, CHpGNO83* ch);
// One search run and what follows it (limits, the review, the rebuild).
// Returns false when the loop of runs is over: decided, a limit, a signal.
bool search_round(const St_dnf* dnf, CHpGNO83* ch, SearchTotals* totals);
int reset_clock(CHpGNO83* ch);
double compute_duration(uint32_t start, uint32_t end);
int IsCorrectO85_rs(CHpGNO83* ch);

// Set-up.
void init_CHpO83(int32_t nb_var, int32_t nb_cl, CHpGNO83* ch);
void init_BO83(St_dnf* dnf, CHpGNO83* ch);
int reset_db_O83(int32_t backtrack_limit, CHpGNO83* ch);
void init_my_log_gluO85(CHpGNO83* ch);
void set_randO83(CHpGNO83* ch);
void free_memO83(CHpGNO83* ch);
