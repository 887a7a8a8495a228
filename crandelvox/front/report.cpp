#include "report.h"

#include <cinttypes>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

size_t infor_size;  // capacity of infor
size_t stats_at;    // where the statistics lines begin in infor

// Makes room for n more bytes plus the terminating zero.
void report_reserve(size_t n) {
    if (pnt_info + n + 1 <= infor_size) return;
    size_t size = infor_size * 2;
    while (size < pnt_info + n + 1) size *= 2;
    auto* grown = static_cast<char*>(std::realloc(infor, size));
    if (!grown) no_memory_exit();
    infor = grown;
    infor_size = size;
}

void print_report() {
    std::fwrite(infor, 1, pnt_info, stdout);
}

// The model as " v" for a true and " -v" for a false variable; free
// variables are left out.
void print_solution(int32_t nb_var) {
    char line[1 << 16];
    size_t used = 0;
    for (int32_t v = 1; v <= nb_var; ++v) {
        int32_t value = var_activity[v - 1];
        if (value != 0 && value != 1) continue;
        if (used + 16 > sizeof line) {
            std::fwrite(line, 1, used, stdout);
            used = 0;
        }
        used += static_cast<size_t>(std::snprintf(line + used, 16, value == 0 ? " %d" : " -%d", v));
    }
    std::fwrite(line, 1, used, stdout);
    std::fputs("\n", stdout);
}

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

// The lines of infor[from, to) as comment lines; empty lines are left out.
void print_comment_lines(size_t from, size_t to) {
    while (from < to) {
        const char* line = infor + from;
        const void* nl = std::memchr(line, '\n', to - from);
        const size_t len = nl ? static_cast<size_t>(static_cast<const char*>(nl) - line) : to - from;
        if (len > 0) {
            std::fputs("c ", stdout);
            std::fwrite(line, 1, len, stdout);
            std::fputs("\n", stdout);
        }
        from += len + 1;
    }
}

// The model as "v" lines: every variable, a free one as true (either value
// satisfies every clause), the last line ending with 0.
void print_v_lines(int32_t nb_var) {
    char line[128];
    size_t used = 0;
    for (int32_t v = 1; v <= nb_var; ++v) {
        if (used == 0) used = static_cast<size_t>(std::snprintf(line, sizeof line, "v"));
        used += static_cast<size_t>(
            std::snprintf(line + used, sizeof line - used, var_activity[v - 1] == 1 ? " -%d" : " %d", v));
        if (used > 72) {
            std::fwrite(line, 1, used, stdout);
            std::fputs("\n", stdout);
            used = 0;
        }
    }
    std::fwrite(line, 1, used, stdout);
    std::fputs(used ? " 0\n" : "v 0\n", stdout);
}

// Output forms 1 to 3: the report (form 1) or its statistics (form 3) as
// comment lines, then the status line and, for a model, the v lines.
void print_competition_form(int form, size_t verdict_at, const char* status, int32_t nb_var) {
    if (form == 1) {
        print_comment_lines(0, verdict_at);
        // Why no answer was reached (a limit, a signal, a model that failed
        // its check) is part of the native verdict text.
        if (std::strcmp(status, "UNSATISFIABLE") != 0 && std::strcmp(status, "SATISFIABLE") != 0)
            print_comment_lines(verdict_at, pnt_info);
    } else if (form == 3) {
        print_comment_lines(stats_at, verdict_at);
    }
    std::printf("s %s\n", status);
    if (std::strcmp(status, "SATISFIABLE") == 0) print_v_lines(nb_var);
}

const char* signal_name(int sig) {
    switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGXCPU: return "SIGXCPU";
    default: return "?";
    }
}

const char* cheer() { return duration >= 36000.0 ? "     You made it!!!\n" : "          !!\n"; }

} // namespace

void report_append(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(infor + pnt_info, infor_size - pnt_info, format, args);
    va_end(args);
    if (n > 0 && pnt_info + static_cast<size_t>(n) + 1 > infor_size) {
        report_reserve(static_cast<size_t>(n));
        std::vsnprintf(infor + pnt_info, infor_size - pnt_info, format, again);
    }
    va_end(again);
    if (n > 0) pnt_info += static_cast<size_t>(n);
}

void report_start(int32_t nb_var, int32_t nb_cl) {
    infor_size = 3000;
    infor = alloc_array<char>(infor_size);
    pnt_info = 0;
    infor[0] = 0;
    const char* rule = "       -------------------------------------------------------\n";
    report_append("%s", rule);
    report_append("      !%-55s!\n", "  Crandelvox: SAT by refuting the negated CNF");
    report_append("      !%55s!\n", "");
    report_append("      !%-55s!\n", "  conflict-learning search over cubes");
    report_append("%s\n\n", rule);
    report_append("                          Initial cnf\n\n");
    report_append("number of variables = %d, number of clauses = %d", nb_var, nb_cl);
}

void report_statistics(const CHpGNO83* ch, int32_t max_cnf, int32_t tree_depth,
                       int32_t derived_unit_clauses, double db_init) {
    report_append(" (two=%d)", ch->nb_two);
    report_append("\n- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -\n");
    report_append("\n                          Statistics");
    stats_at = pnt_info;
    report_append("\n\nstrategy      = %12d%s", ch->strategy, kStrategyText[ch->strategy]);
    report_append("\nall_clauses   = %12d,      max_cnf_size = %d,final_size = %d;", ch->nb_two + ch->nb_all_cub,
                  max_cnf + ch->nb_two, ch->nb_two + ch->nb_cub - 1);
    report_append("\nnodes         = %12" PRId64 ",      backtracks = %" PRId64 ";", ch->nb_nodes, ch->nb_backtracks);
    report_append("\nchoice_st     = %12" PRId64 ",      choice_two = %" PRId64 ";", nb_choice_st, nb_choice_two);
    report_append("\ntree_depth    = %12d,      proof_depth = %d;", tree_depth, max_cub_gen);
    report_append("\nBCP_calls     = %12" PRId64 ",      assignments_to_variables = %" PRId64 ";", ch->nb_bcp_calls,
                  ch->nb_assign_branch + ch->nb_assign_conf);
    report_append("\niterations    = %12d,      (triggered_by_unit_conflict_clauses = %d)"
                  ",\n                                   derived_unit_clauses = %d;",
                  ch->nb_iterations, ch->nb_unit_iterations, derived_unit_clauses);
    report_append("\n\ntime          = %12.3f       (db_init = %4.3f).", duration, db_init);
}

int report_verdict(CHpGNO83* ch, int stopped_by) {
    const size_t verdict_at = pnt_info;
    const int form = run_options.output_form;
    if (ch->result == 0) {
        report_append("\n\nSatisfiable%s", cheer());
        if (IsCorrectO85_rs(ch)) {
            if (form != 0) {
                print_competition_form(form, verdict_at, "SATISFIABLE", ch->nb_var);
                return 10;
            }
            report_append("\nsolution = ");
            print_report();
            print_solution(ch->nb_var);
            return 10;
        }
        report_append("\n\nverification failure: solution does not satisfy a clause");
        report_append("\n\nBO83_rs:solution =");
        report_reserve(static_cast<size_t>(ch->nb_var));
        for (int32_t v = 0; v < ch->nb_var; ++v)
            infor[pnt_info++] = var_activity[v] == 0 ? '0' : var_activity[v] == 1 ? '1' : '-';
        report_append("\n\n");
        // The s/v forms promise a checked model with status 10; an unchecked
        // one is no answer there.
        if (form != 0) {
            print_competition_form(form, verdict_at, "UNKNOWN", ch->nb_var);
            return 0;
        }
        print_report();
        return 10;
    }
    if (ch->result == 1) {
        report_append("\n\nUNSATISFIABLE%s\n", cheer());
        if (form != 0)
            print_competition_form(form, verdict_at, "UNSATISFIABLE", ch->nb_var);
        else
            print_report();
        return 20;
    }
    report_append("\n\nThe instance has not been solved:");
    if (is_time_limit) {
        report_append("  the runtime has exceeded  %d sec.\n", static_cast<int>(duration));
    } else if (stopped_by) {
        report_append("  the run was stopped by signal %s.\n", signal_name(stopped_by));
    } else if (ch->nb_backtracks > bk_limit) {
        report_append("  the program has performed %" PRId64 " backtracks.\n", ch->nb_backtracks);
        report_append("Try to increase the parameter \"backtrack_limit\".\n");
    } else if (max_base_inc >= 2600000) {
        report_append("\n\n   Sorry, resources have been exceeded ");
        report_append("   when using the specified strategy.\n\n");
        report_append("   If you are really interested in solving this formula\n");
        report_append("   please tell the Crandelvox maintainers about it.\n");
    } else {
        report_append("Try to increase the parameter \"backtrack_limit\".\n");
    }
    report_append("\n");
    if (form != 0)
        print_competition_form(form, verdict_at, "UNKNOWN", ch->nb_var);
    else
        print_report();
    return 0;
}

void report_release() {
    std::free(infor);
    infor = nullptr;
    infor_size = 0;
    pnt_info = 0;
}
