// The run driver: set-up, the loop of search runs with its restarts,
// reviews, limits and the one-time rebuild, then the report and the exit
// status.
#pragma once

#include <cstdint>

#include "cmdline.h"
#include "dnf.h"
#include "store.h"

// Runs the file under the command line's options: opens the proof file
// first, so that a bad path fails before a long read, then reads the
// formula into dnf and runs the search on it. Returns the exit status (1,
// its message printed, when the proof file cannot be opened or the input
// is wrong).
int OnBase_m1(const char* file_name, St_dnf* dnf, const RunOptions* options);
// The whole run on the formula in dnf, in a record of its own that takes
// over *proof (left closed): set-up, the search rounds and the run's end.
// Returns the exit status.
int base_BO83_rs(St_dnf* dnf, const RunOptions* options, ProofWriter* proof);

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
// After the last search round: unwinds the search, adds the time since the
// last check point, appends the statistics (db_init: the set-up seconds)
// and the proof line, ends the proof (the empty clause after a tautology)
// and closes it, then prints the report in the options' output form.
// Returns the exit status, 1 when the proof could not be written. The
// record's arrays stay for the caller to free.
int end_run(CHpGNO83* ch, const RunOptions* options, const SearchTotals* totals, double db_init);

// Class of the last stored clause, the number of bands of the level table.
int32_t last_clause_class(const St_dnf* dnf);
// Every delta_bk_for_clock_reset backtracks, adds the processor time since
// the last check point to duration; returns 1 when it did.
int reset_clock(CHpGNO83* ch);
// Seconds between two readings of the 32-bit processor clock.
double compute_duration(uint32_t start, uint32_t end);
