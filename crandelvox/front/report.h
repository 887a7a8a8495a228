// The run report: composed in the record's growing buffer infor while the run goes on
// and printed on standard output in one piece at the end.
#pragma once

#include "store.h"

// Allocates the buffer and writes the banner and the formula summary.
void report_start(CHpGNO83* ch, int32_t nb_var, int32_t nb_cl);
void report_append(CHpGNO83* ch, const char* format, ...) __attribute__((format(printf, 2, 3)));
void report_statistics(CHpGNO83* ch, int32_t max_cnf, int32_t tree_depth,
                       int32_t derived_unit_clauses, double db_init);
// Appends the verdict, prints the report (and the model line of a verified
// model) in the output form of run_options and returns the exit status: 10,
// 20 or 0. `stopped_by` is the signal that ended the search, 0 for none.
int report_verdict(CHpGNO83* ch, int stopped_by);
void report_release(CHpGNO83* ch);
