// The run report: composed in the record's growing buffer infor while the run goes on
// and printed on standard output in one piece at the end.
#pragma once

#include "cmdline.h"
#include "store.h"

// Allocates the buffer and writes the banner and the formula summary.
void report_start(CHpGNO83* ch, int32_t nb_var, int32_t nb_cl);
// Appends printf-formatted text to the report, growing the buffer as needed
// (ends the run with "no memory" when it cannot grow).
void report_append(CHpGNO83* ch, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Appends the statistics block: the two-literal count that ends the summary
// line, then every counter of the run with the driver's maxima, the
// level-0 codes and the set-up time. Marks where the block begins (stats_at).
void report_statistics(CHpGNO83* ch, int32_t max_cnf, int32_t tree_depth,
                       int32_t derived_unit_clauses, double db_init);
// Appends the verdict, prints the report (and the model line of a verified
// model) on standard output in the output form of *options and returns the
// exit status: 10, 20 or 0. `stopped_by` is the signal that ended the
// search, 0 for none.
int report_verdict(CHpGNO83* ch, const RunOptions* options, int stopped_by);
// Frees the report buffer; the record holds no text afterwards.
void report_release(CHpGNO83* ch);
