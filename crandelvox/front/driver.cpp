// The run driver: set-up, the loop of search runs with its restarts, reviews,
// limits and the one-time rebuild, then the report and the exit status.
#include "driver.h"

#include "proof.h"
#include "reader.h"
#include "report.h"
#include "review.h"
#include "search.h"
#include "setup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace {

// Processor-clock ticks per second (POSIX fixes CLOCKS_PER_SEC at one
// million); the 32-bit readings wrap after about 71 minutes.
constexpr double kTicksPerSecond = 1000000.0;

// The processor clock, as the 32-bit tick count the run's check points keep.
uint32_t read_clock() { return static_cast<uint32_t>(std::clock()); }

// Level values above the table's range are scaled down by the smallest
// power of two that brings the largest one within it.
void scale_levels(const CHpGNO83* ch, int32_t* levels, int32_t n) {
    if (ch->choice.max_glu <= kLevelTableLast) return;
    int32_t s = 1;
    if (ch->choice.max_glu > 2 * kLevelTableLast) {
        s = 2;
        while (int64_t{kLevelTableLast} << s < ch->choice.max_glu)
            ++s;
    }
    for (int32_t i = 0; i < n; ++i) levels[i] >>= s;
}

// Under strategies 1 and 3 the search reads a level per variable; without
// a level section every variable is at level 0.
void prepare_levels(St_dnf* dnf, CHpGNO83* ch) {
    if (ch->strategy != STRATEGY_LEVELS && ch->strategy != STRATEGY_ACTIVITY) {
        ch->choice.max_glu = 0;
        ch->nb_zero_glu = 0;
        return;
    }
    if (dnf->nb_var_level == 0) {
        dnf->var_level = alloc_zeroed<int32_t>(static_cast<size_t>(dnf->nb_var));
        dnf->nb_var_level = dnf->nb_var;
    }
    ch->codes.var_gl = dnf->var_level;
    ch->choice.max_glu = dnf->max_level;
    scale_levels(ch, dnf->var_level, dnf->nb_var);
    ch->nb_zero_glu = dnf->nb_zero_level;
}

// The search ran out of room. The first, small database is rebuilt once for
// the full backtrack limit; after that the run ends. Returns false to end it.
bool recover_memory(const St_dnf* dnf, CHpGNO83* ch) {
    if (!ch->run.try_if_easy) return false;
    reset_db_O83(dnf->backtrack_limit, ch);
    ch->run.no_memory = 0;
    return true;
}

// The codes true at level 0 when the run ends (derived_unit_clauses).
int32_t count_level0_codes(const CHpGNO83* ch) {
    int32_t n = 0;
    for (int32_t L = 0; L < ch->nb_lit; ++L) n += ch->codes.lit_ind[L] == 0;
    return n;
}

} // namespace

double compute_duration(uint32_t start, uint32_t end) {
    // Unsigned subtraction also covers one wrap of the 32-bit tick counter.
    uint64_t ticks = static_cast<uint32_t>(end - start);
    return static_cast<double>(ticks) / kTicksPerSecond;
}

int reset_clock(CHpGNO83* ch) {
    if (ch->nb_backtracks < ch->run.border_bk_for_clock_reset) return 0;
    ch->run.border_bk_for_clock_reset = ch->nb_backtracks + ch->run.delta_bk_for_clock_reset;
    ch->run.current_check_point = read_clock();
    ch->run.duration += compute_duration(ch->run.prev_check_point, ch->run.current_check_point);
    ch->run.prev_check_point = ch->run.current_check_point;
    return 1;
}

void set_up_search(St_dnf* dnf, CHpGNO83* ch) {
    init_CHpO83(dnf->nb_var, dnf->nb_cl, ch);
    ch->run.try_if_easy = dnf->nb_var <= kEasyMaxVars && dnf->nb_cl <= kEasyMaxClauses &&
                          dnf->backtrack_limit / 2 > kEasyBacktracks;
    ch->strategy = dnf->strategy;
    prepare_levels(dnf, ch);
    ch->last_cl_class = dnf->nb_zero_level != 0 ? dnf->last_cl_class : 0;
    ch->nb_iterations = 1;
    ch->nb_unit_iterations = 0;
    init_BO83(dnf, ch);
}

bool search_round(const St_dnf* dnf, CHpGNO83* ch, SearchTotals* totals) {
    // Set-up decides a formula with an empty clause; no search is needed then.
    if (ch->result != RESULT_UNDECIDED) return false;
    ch->run.nb_test_conf = 0;
    ch->cur_lev = -1;
    ch->run.min_lev = -1;
    TautBO85_rs(ch);
    if (stop_signal && ch->result == RESULT_UNDECIDED) {
        totals->stopped_by = stop_signal;
        return false;
    }
    if (ch->run.no_memory && !recover_memory(dnf, ch)) return false;
    if (ch->nb_backtracks > ch->run.bk_limit && !recover_memory(dnf, ch)) return false;
    if (reset_clock(ch) && ch->run.duration > ch->run.time_limit) {
        ch->run.is_time_limit = 1;
        return false;
    }
    if (ch->nb_new_cub <= ch->cubes.block_size_boder && ch->trail.nb_der_lit_lev_0 <= ch->max_nb_der_lit_lev_0 &&
        ch->result == RESULT_UNDECIDED) {
        ch->last_cub = ch->nb_cub - 1;
        return true;
    }
    totals->max_cnf = std::max(totals->max_cnf, ch->nb_cub);
    totals->tree_depth = std::max(totals->tree_depth, ch->max_lev);
    if (!ch->review_request) return false;
    ch->max_lev = 0;
    if (ch->trail.nb_der_lit_lev_0 == 0) {
        base_reviewBO83_opt2(ch);
        if (ch->result == RESULT_TAUTOLOGY) return false;
    } else {
        if (ch->trail.nb_der_lit_lev_0 > ch->max_nb_der_lit_lev_0) ch->max_nb_der_lit_lev_0 *= 2;
        base_reviewBO85_opt1(ch);
        ++ch->nb_unit_iterations;
        if (ch->result != RESULT_UNDECIDED) return false;
    }
    // A review that could not grow a guard list leaves the search without room.
    if (ch->run.no_memory && !recover_memory(dnf, ch)) return false;
    ++ch->nb_iterations;
    return true;
}

int end_run(CHpGNO83* ch, const RunOptions* options, const SearchTotals* totals, double db_init) {
    recove_state0_BO85(ch);
    if (!ch->run.is_time_limit) ch->run.duration += compute_duration(ch->run.prev_check_point, read_clock());
    const int32_t derived_unit_clauses = count_level0_codes(ch);
    ch->nb_all_cub += ch->nb_cub - ch->nb_cub_reviewed;
    report_statistics(ch, totals->max_cnf, totals->tree_depth, derived_unit_clauses, db_init);
    if (options->proof_file)
        report_append(ch, "\nproof         = %s (%s DRAT)", options->proof_file,
                      options->proof_binary ? "binary" : "text");
    // The empty clause closes the proof of a tautology; any other end leaves
    // only the clauses learned so far, each of them implied by the formula.
    if (ch->result == RESULT_TAUTOLOGY && ch->proof.on) proof_write(&ch->proof, false, nullptr, nullptr);
    const bool proof_written = proof_close(&ch->proof);
    const int status = report_verdict(ch, options, totals->stopped_by);
    // A proof that was asked for and could not be written is an error, even
    // after a verdict (the message was printed when the write failed).
    return proof_written ? status : 1;
}

int base_BO83_rs(St_dnf* dnf, const RunOptions* options, ProofWriter* proof) {
    CHpGNO83 record;
    CHpGNO83* const ch = &record;
    const uint32_t t0 = read_clock();
    set_up_search(dnf, ch);
    // Set-up made a fresh record, whose writer is closed: the swap leaves
    // the caller's closed.
    std::swap(ch->proof, *proof);
    const uint32_t t1 = read_clock();
    ch->run.current_check_point = t1;
    ch->run.duration += compute_duration(t0, t1);
    ch->run.prev_check_point = t1;

    SearchTotals totals{ch->nb_cub, 0, 0};
    while (search_round(dnf, ch, &totals)) {
    }
    const int status = end_run(ch, options, &totals, compute_duration(t0, t1));
    free_memO83(ch);
    return status;
}

int32_t last_clause_class(const St_dnf* dnf) {
    if (dnf->nb_zero_level == 0) return 0;
    // With no clause stored there is nothing to classify: take the short-clause class.
    if (dnf->nb_cl == 0) return 2;
    const int32_t* b = dnf->cl_begin[dnf->nb_cl - 1];
    int64_t len = dnf->cl_begin[dnf->nb_cl] - b;
    if (len > 3) return static_cast<int32_t>(len);
    if (len == 3) return (b[0] & 1) || (b[1] & 1) ? 1 : 2;
    return 2;
}

int OnBase_m1(const char* file_name, St_dnf* dnf, const RunOptions* options) {
    ProofWriter proof;
    if (options->proof_file && !proof_open(&proof, options->proof_file, options->proof_binary))
        return 1;
    const ReadOutcome read = raspok_dnf(file_name, dnf);
    if (read != READ_OK) {
        proof_close(&proof); // empty, as the run ends before any search
        if (read == READ_FORMAT_ERROR) std::fputs("input file format error\n", stderr);
        return 1;
    }
    dnf->last_cl_class = last_clause_class(dnf);
    const int status = base_BO83_rs(dnf, options, &proof);
    std::free(dnf->var_level);
    dnf->var_level = nullptr;
    return status;
}
