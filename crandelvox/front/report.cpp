/*
 * Composes the run report as text in one growing buffer and prints it once the outcome is known.
 * report_start must come first because it allocates the buffer; report_append then adds text,
 * report_statistics marks where its block begins, and report_verdict adds the outcome, chooses the
 * output form and returns the exit status. Places in the text are kept as offsets rather than
 * pointers, since growing the buffer may move it. report_release ends the sequence.
 */
#include "report.h"

#include "verify.h"

#include <cinttypes>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Bytes of the report buffer at the start: the whole report but a failed
// model's dump fits; report_reserve grows it for that.
constexpr size_t kReportStartBytes = 3000;

// Makes room for n more bytes plus the terminating zero.
void report_reserve(CHpGNO83 *ch, size_t n) {
    // The extra 1 is the terminating zero: with a capacity of 3000 and 2990 bytes used, 9 more fit
    // exactly, while 10 more need 3001 and double the buffer to 6000.
    if (ch->report.pnt_info + n + 1 <= ch->report.capacity) return;
    // Doubling relies on a nonzero capacity, which report_start provides; starting from 0 the loop
    // below would never end.
    size_t size = ch->report.capacity * 2;
    while (size < ch->report.pnt_info + n + 1) size *= 2;
    auto* grown = static_cast<char*>(std::realloc(ch->report.infor, size));
    if (!grown) no_memory_exit();
    ch->report.infor = grown;
    ch->report.capacity = size;
}

// Writes the report as composed so far on standard output.
void print_report(CHpGNO83 *ch) {
    std::fwrite(ch->report.infor, 1, ch->report.pnt_info, stdout);
}

// The model as " v" for a true and " -v" for a false variable; free
// variables are left out.
void print_solution(CHpGNO83 *ch, int32_t nb_var) {
    char line[1 << 16];
    size_t used = 0;
    for (int32_t v = 1; v <= nb_var; ++v) {
        // Variables are numbered from 1 in the output but indexed from 0 here. The value 0 means
        // true and 1 means false; other values mark a free variable.
        int32_t value = ch->codes.var_activity[v - 1];
        if (value != 0 && value != 1) continue;
        // The longest entry, " -2147483647", takes 12 characters and a zero, so 16 bytes of room
        // are enough for any variable.
        if (used + 16 > sizeof line) {
            std::fwrite(line, 1, used, stdout);
            used = 0;
        }
        used += static_cast<size_t>(std::snprintf(line + used, 16, value == 0 ? " %d" : " -%d", v));
    }
    std::fwrite(line, 1, used, stdout);
    std::fputs("\n", stdout);
}

// Indexed by the strategy number and appended right after it in the statistics, so the order must
// follow the numbering of the strategies.
const char* const kStrategyText[] = {
    "       the general purpose decision-making strategy;",
    "       the decision-making strategy for equivalence\n"
    "                                   checking and other special applications;",
    "       the static decision-making strategy;",
    "       the decision-making strategy that ignores the\n"
    "                                   chronological ordering of conflict clauses;",
    "       undocumented choice  (we charge a penny per\n"
    "                                   clock cycle for using this strategy);",
};
// This checks the number of texts only; a wrong order would still compile.
static_assert(sizeof kStrategyText / sizeof kStrategyText[0] == STRATEGY_COUNT);

// The lines of infor[from, to) as comment lines; empty lines are left out.
void print_comment_lines(CHpGNO83 *ch, size_t from, size_t to) {
    while (from < to) {
        const char* line = ch->report.infor + from;
        const void* nl = std::memchr(line, '\n', to - from);
        // The last line of the range may lack a newline, in which case it runs up to the end of
        // the range.
        const size_t len = nl ? static_cast<size_t>(static_cast<const char*>(nl) - line) : to - from;
        if (len > 0) {
            std::fputs("c ", stdout);
            std::fwrite(line, 1, len, stdout);
            std::fputs("\n", stdout);
        }
        // Steps over the newline too. For "a\nb" from goes 0, 2, 4: the last step passes the end
        // by one, which still stops the loop.
        from += len + 1;
    }
}

// The model as "v" lines: every variable, a free one as true (either value
// satisfies every clause), the last line ending with 0.
void print_v_lines(CHpGNO83 *ch, int32_t nb_var) {
    // A line is flushed once it is longer than 72 characters, so an entry starts at 72 at the
    // latest and ends by 84, well inside the array.
    char line[128];
    size_t used = 0;
    for (int32_t v = 1; v <= nb_var; ++v) {
        // The leading "v" is written only when a variable follows, so a flush never leaves an
        // empty line behind.
        if (used == 0) used = static_cast<size_t>(std::snprintf(line, sizeof line, "v"));
        used += static_cast<size_t>(
            std::snprintf(line + used, sizeof line - used, ch->codes.var_activity[v - 1] == 1 ? " -%d" : " %d", v));
        if (used > 72) {
            std::fwrite(line, 1, used, stdout);
            std::fputs("\n", stdout);
            used = 0;
        }
    }
    std::fwrite(line, 1, used, stdout);
    // With used at 0 there were no variables or the last line was just flushed, so the closing 0
    // needs a "v" line of its own.
    std::fputs(used ? " 0\n" : "v 0\n", stdout);
}

// Output forms 1 to 3: the report (form 1) or its statistics (form 3) as
// comment lines, then the status line and, for a model, the v lines.
void print_competition_form(CHpGNO83 *ch, int form, size_t verdict_at, const char* status, int32_t nb_var) {
    // Form 2 matches neither branch and gets no comment lines. For a decided answer form 1 drops
    // the native verdict text, which the status line replaces.
    if (form == 1) {
        print_comment_lines(ch, 0, verdict_at);
        // Why no answer was reached (a limit, a signal, a model that failed
        // its check) is part of the native verdict text.
        if (std::strcmp(status, "UNSATISFIABLE") != 0 && std::strcmp(status, "SATISFIABLE") != 0)
            print_comment_lines(ch, verdict_at, ch->report.pnt_info);
    } else if (form == 3) {
        print_comment_lines(ch, ch->report.stats_at, verdict_at);
    }
    std::printf("s %s\n", status);
    if (std::strcmp(status, "SATISFIABLE") == 0) print_v_lines(ch, nb_var);
}

// The name of a stop signal for the verdict line.
const char* signal_name(int sig) {
    switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGXCPU: return "SIGXCPU";
    default: return "?";
    }
}

// What follows the verdict word: a cheer for runs of ten hours or more.
const char* cheer(CHpGNO83 *ch) { return ch->run.duration >= 36000.0 ? "     You made it!!!\n" : "          !!\n"; }

} // namespace

// Formats straight into the free room first; only when the text turns out too long is the buffer
// grown and the text formatted a second time at the same offset.
void report_append(CHpGNO83 *ch, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so the second attempt needs its own copy, taken
    // beforehand.
    va_copy(again, args);
    int n = std::vsnprintf(ch->report.infor + ch->report.pnt_info,
                           ch->report.capacity - ch->report.pnt_info, format, args);
    va_end(args);
    if (n > 0 && ch->report.pnt_info + static_cast<size_t>(n) + 1 > ch->report.capacity) {
        report_reserve(ch, static_cast<size_t>(n));
        std::vsnprintf(ch->report.infor + ch->report.pnt_info,
                       ch->report.capacity - ch->report.pnt_info, format, again);
    }
    va_end(again);
    // The length leaves out the terminating zero, so the next append overwrites it. Empty text or
    // a formatting error leaves the length unchanged.
    if (n > 0) ch->report.pnt_info += static_cast<size_t>(n);
}

void report_start(CHpGNO83* ch, int32_t nb_var, int32_t nb_cl) {
    ch->report.capacity = kReportStartBytes;
    ch->report.infor = alloc_array<char>(ch->report.capacity);
    ch->report.pnt_info = 0;
    ch->report.infor[0] = 0;
    const char* rule = "       -------------------------------------------------------\n";
    report_append(ch, "%s", rule);
    report_append(ch, "      !%-55s!\n", "  Crandelvox: SAT by refuting the negated CNF");
    report_append(ch, "      !%55s!\n", "");
    report_append(ch, "      !%-55s!\n", "  conflict-learning search over cubes");
    report_append(ch, "%s\n\n", rule);
    report_append(ch, "                          Initial cnf\n\n");
    // The line is left open because two-literal clauses are counted only later, during set-up;
    // report_statistics completes it.
    report_append(ch, "number of variables = %d, number of clauses = %d", nb_var, nb_cl);
}

void report_statistics(CHpGNO83* ch, int32_t max_cnf, int32_t tree_depth,
                       int32_t derived_unit_clauses, double db_init) {
    report_append(ch, " (two=%d)", ch->nb_two);
    report_append(ch, "\n- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -\n");
    report_append(ch, "\n                          Statistics");
    // Taken after the heading, so output form 3 starts at the strategy line and omits the title.
    ch->report.stats_at = ch->report.pnt_info;
    report_append(ch, "\n\nstrategy      = %12d%s", ch->strategy, kStrategyText[ch->strategy]);
    // Two-literal clauses are kept outside the cube store and must be added back. Cubes are
    // numbered from 1 and nb_cub is one past the last, hence the -1: after set-up with 6 cubes and
    // 4 two-literal clauses, final_size is 4 + 7 - 1 = 10.
    report_append(ch, "\nall_clauses   = %12d,      max_cnf_size = %d,final_size = %d;", ch->nb_two + ch->nb_all_cub,
                  max_cnf + ch->nb_two, ch->nb_two + ch->nb_cub - 1);
    report_append(ch, "\nnodes         = %12" PRId64 ",      backtracks = %" PRId64 ";", ch->nb_nodes, ch->nb_backtracks);
    report_append(ch, "\nchoice_st     = %12" PRId64 ",      choice_two = %" PRId64 ";", ch->choice.nb_choice_st, ch->choice.nb_choice_two);
    report_append(ch, "\ntree_depth    = %12d,      proof_depth = %d;", tree_depth, ch->cubes.max_cub_gen);
    report_append(ch, "\nBCP_calls     = %12" PRId64 ",      assignments_to_variables = %" PRId64 ";", ch->nb_bcp_calls,
                  ch->nb_assign_branch + ch->nb_assign_conf);
    report_append(ch, "\niterations    = %12d,      (triggered_by_unit_conflict_clauses = %d)"
                  ",\n                                   derived_unit_clauses = %d;",
                  ch->nb_iterations, ch->nb_unit_iterations, derived_unit_clauses);
    report_append(ch, "\n\ntime          = %12.3f       (db_init = %4.3f).", ch->run.duration, db_init);
}

int report_verdict(CHpGNO83* ch, const RunOptions* options, int stopped_by) {
    // Must be read before any verdict text is appended, as it divides the report proper from the
    // verdict for the comment lines.
    const size_t verdict_at = ch->report.pnt_info;
    const int form = options->output_form;
    if (ch->result == RESULT_MODEL) {
        report_append(ch, "\n\nSatisfiable%s", cheer(ch));
        // A model counts as an answer in the s/v forms only if this check passes.
        if (IsCorrectO85_rs(ch)) {
            if (form != 0) {
                print_competition_form(ch, form, verdict_at, "SATISFIABLE", ch->nb_var);
                return 10;
            }
            // The model itself bypasses the buffer, so the report has to be printed before it.
            report_append(ch, "\nsolution = ");
            print_report(ch);
            print_solution(ch, ch->nb_var);
            return 10;
        }
        report_append(ch, "\n\nverification failure: solution does not satisfy a clause");
        report_append(ch, "\n\nBO83_rs:solution =");
        // The loop below stores one byte per variable without checking the capacity, so all the
        // room is reserved beforehand.
        report_reserve(ch, static_cast<size_t>(ch->nb_var));
        for (int32_t v = 0; v < ch->nb_var; ++v)
            ch->report.infor[ch->report.pnt_info++] = ch->codes.var_activity[v] == 0 ? '0' : ch->codes.var_activity[v] == 1 ? '1' : '-';
        // This append also restores the terminating zero, which the byte-by-byte loop does not
        // write.
        report_append(ch, "\n\n");
        // The s/v forms promise a checked model with status 10; an unchecked
        // one is no answer there.
        if (form != 0) {
            print_competition_form(ch, form, verdict_at, "UNKNOWN", ch->nb_var);
            return 0;
        }
        print_report(ch);
        return 10;
    }
    if (ch->result == RESULT_TAUTOLOGY) {
        report_append(ch, "\n\nUNSATISFIABLE%s\n", cheer(ch));
        if (form != 0)
            print_competition_form(ch, form, verdict_at, "UNSATISFIABLE", ch->nb_var);
        else
            print_report(ch);
        return 20;
    }
    report_append(ch, "\n\nThe instance has not been solved:");
    // Several causes can hold at once; the first match is reported, with the time limit ahead of a
    // signal and a signal ahead of the backtrack count.
    if (ch->run.is_time_limit) {
        // Prints the measured run time cut to whole seconds, not the limit that was set: 60.9
        // shows as 60.
        report_append(ch, "  the runtime has exceeded  %d sec.\n", static_cast<int>(ch->run.duration));
    } else if (stopped_by) {
        report_append(ch, "  the run was stopped by signal %s.\n", signal_name(stopped_by));
    } else if (ch->nb_backtracks > ch->run.bk_limit) {
        // The limit in force was rounded up to a multiple of the learned-cube block, so this count
        // can be well above the requested one: 1000 with a block of 550 becomes 1100.
        report_append(ch, "  the program has performed %" PRId64 " backtracks.\n", ch->nb_backtracks);
        report_append(ch, "Try to increase the parameter \"backtrack_limit\".\n");
    } else if (ch->cubes.max_base_inc >= kGrowthRoomCap) {
        report_append(ch, "\n\n   Sorry, resources have been exceeded ");
        report_append(ch, "   when using the specified strategy.\n\n");
        report_append(ch, "   If you are really interested in solving this formula\n");
        report_append(ch, "   please tell the Crandelvox maintainers about it.\n");
    } else {
        report_append(ch, "Try to increase the parameter \"backtrack_limit\".\n");
    }
    report_append(ch, "\n");
    if (form != 0)
        print_competition_form(ch, form, verdict_at, "UNKNOWN", ch->nb_var);
    else
        print_report(ch);
    return 0;
}

void report_release(CHpGNO83* ch) {
    std::free(ch->report.infor);
    // Clearing the pointer makes a second release harmless, since free accepts null.
    ch->report.infor = nullptr;
    ch->report.capacity = 0;
    ch->report.pnt_info = 0;
}
