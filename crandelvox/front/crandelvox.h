// The data of crandelvox: literal codes, the formula as read (St_dnf), the
// search context (CHpGNO83) and the file-level arrays every routine of the
// front end and the engine shares by name.
//
// The solver works on the negated formula: each input clause is a cube of a
// DNF, and the CNF is unsatisfiable exactly when that DNF is a tautology.
// A code L is "true" in the search when lit_ind[L] >= 0, which means the
// input literal with code L is false.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------- codes
// Input literal v has code 2(v-1), -v has code 2(v-1)+1.
constexpr int32_t NONE = -1; // no literal; ends two-literal lists

inline int32_t lit_code(int32_t input_lit) {
    return input_lit > 0 ? 2 * (input_lit - 1) : 2 * (-input_lit - 1) + 1;
}
inline int32_t code_compl(int32_t code) { return code ^ 1; }
inline int32_t code_var(int32_t code) { return code >> 1; }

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

// The search context, passed first to every search routine. The five
// counters that can pass 2^31 on long runs are 64-bit.
struct CHpGNO83 {
    int32_t nb_var;
    int32_t nb_lit;   // 2 * nb_var
    int32_t nb_cub;   // cubes are 1 .. nb_cub-1
    int32_t cur_lev;  // -1 outside the search
    int32_t max_lev;
    int32_t nb_cub_reviewed;
    int32_t last_cl_class;
    int32_t result;  // 2 undecided, 0 model found, 1 tautology proved
    int32_t strategy;
    int32_t is_rand;
    int32_t review_request;
    int32_t max_nb_der_lit_lev_0;
    int32_t nb_all_cub;
    int32_t first_learned_init;
    int32_t first_review_cub;
    int32_t border_input_cub;
    int32_t nb_new_cub;
    int32_t saved_rang_old;
    int32_t saved_rang_all;
    int64_t nb_assign_branch;
    int64_t nb_assign_conf;
    int64_t nb_backtracks;
    int64_t nb_bcp_calls;
    int32_t nb_iterations;
    int32_t nb_unit_iterations;
    int32_t max_var_act;
    int32_t var_act_limit;
    int64_t nb_nodes;
    int32_t back_lev;
    int32_t conf_cub;  // 0 when the conflict came from a two-literal clause
    int32_t last_cub;
    int32_t nb_two;
    int32_t nb_zero_glu;
};

// ---------------------------------------------------------------- cube store
// Cube i (1 <= i < nb_cub) is cub_data_pnt[i] up to, not including,
// cub_data_pnt[i+1]; index 0 is never a cube.
extern int32_t* cub_set;
extern int32_t** cub_data_pnt;   // max_nb_cub + 1 entries
extern int32_t* max_cub_data_pnt;  // last usable entry of cub_set
extern int32_t max_nb_cub;
extern int32_t max_base_inc;
extern int32_t* cub_act;
extern int32_t* cub_gen;
extern int32_t max_cub_gen;
extern int32_t min_saved_rang;
extern int32_t block_size_boder;

// ---------------------------------------------------------------- guard lists
// Positions are indices into guard_in_field. The list of code L is
// guard_in_begin[L] .. guard_in_current[L] inclusive (empty when current is
// begin - 1) and may grow up to guard_in_end[L] inclusive.
extern int32_t* guard_in_field;
extern int32_t pnt_guard_in_field_current;  // last reserved entry, -1 when none
extern int32_t pnt_guard_in_field_end;      // last entry of the arena
extern int32_t* guard_in_begin;
extern int32_t* guard_in_current;
extern int32_t* guard_in_end;

// ---------------------------------------------------------------- two-literal lists
// The list of code L is two_in_field[two_in_begin[L] .. two_in_begin[L+1]),
// possibly ended earlier by NONE. Positions are indices.
extern int32_t* two_in_field;  // 2 * nb_two + 1 entries
extern int32_t* two_in_begin;  // nb_lit + 1 entries

// ---------------------------------------------------------------- per code (nb_lit each)
extern int32_t* lit_ind;       // level the code became true at, -2 while not true
extern int32_t* lit_n;         // reason: > 0 cube index, <= 0 minus the forcing code
extern int32_t* ac;            // stamps, current when equal to keyac
extern int32_t* lit_activity;  // learned cubes that held the code
extern int32_t keyac;

// ---------------------------------------------------------------- per variable
extern int32_t* var_activity;  // nb_var + 1: activity; after a model 0 true, 1 false, 2 free
extern int32_t* recipe;        // nb_var: the cube being derived
extern int32_t recipe_size;
extern int32_t* var_gl;  // level array in force under strategies 1 and 3 (not owning)

// ---------------------------------------------------------------- trail and levels
extern int32_t* derived_lit;  // 2 * (nb_var + 1): codes true at levels >= 1
extern int32_t index_der;     // top entry, -1 when empty
extern int32_t* der_lit_lev_0;  // nb_var + 2000: codes true at level 0
extern int32_t nb_der_lit_lev_0;
extern int32_t* saved_derived_lit;  // nb_var + 2, by level
extern int32_t* left_choi_lit;      // nb_var + 2, decision code of each level
extern int32_t* queu;               // nb_lit + 201: propagation queue
extern int32_t top_queu_pnt;        // index one past the last queued code

// ---------------------------------------------------------------- decision support
// Stack positions are indices; -1 is "one before entry 0".
extern int32_t var_choi_stack[64];
extern int32_t ves_choi_stack[64];
extern int32_t size_choi_stack;  // 32, 48 or 64
extern int32_t pnt_var_choi_stack;
extern int32_t low_pnt_var_choi_stack;
extern int32_t border_var_choi_stack;
extern int32_t pnt_ves_choi_stack;
extern int32_t my_log_glu[4096];  // scaled level -> weight
extern int32_t max_glu;           // largest level value
extern int64_t nb_choice_st;
extern int64_t nb_choice_two;

// Engine scalars the driver sets before each search call.
extern int32_t min_lev;
extern int32_t nb_test_conf;

// ---------------------------------------------------------------- run control and report
extern int64_t bk_limit;  // a multiple of block_size_boder; 64-bit as limits reach 2^31
extern int32_t try_if_easy;
extern int32_t no_memory;
extern int32_t time_limit;
extern int32_t is_time_limit;
extern int32_t delta_bk_for_clock_reset;
extern int64_t border_bk_for_clock_reset;
extern double duration;
extern uint32_t prev_check_point;
extern uint32_t current_check_point;
// The number of the signal that asked the run to stop (SIGINT, SIGTERM,
// SIGXCPU), 0 while none came. The search polls it where it unwinds for a
// restart; the driver then ends the run as a limit would.
extern volatile std::sig_atomic_t stop_signal;
extern char* infor;     // report buffer, grows as needed
extern size_t pnt_info;  // where the next text goes (offset into infor)

// ---------------------------------------------------------------- front end routines
// Fatal exits: AfxMessageBox writes "text\n" on stderr; no_memory_exit writes
// "no memory" without a newline. Both exit with status 1.
[[noreturn]] void AfxMessageBox(const char* text);
[[noreturn]] void no_memory_exit();
// malloc that ends the run with "no memory" on failure; never returns null.
void* alloc_or_exit(size_t bytes);
void* alloc_zeroed_or_exit(size_t bytes);
template <class T> T* alloc_array(size_t n) {
    return static_cast<T*>(alloc_or_exit(n * sizeof(T)));
}
template <class T> T* alloc_zeroed(size_t n) {
    return static_cast<T*>(alloc_zeroed_or_exit(n * sizeof(T)));
}

// Command line: fills the run parameters and run_options; returns 0 to go
// on, 1 after the usage text was printed (exit status 1), 2 after the help
// or version text (exit status 0).
int read_command_line(int argc, char** argv, St_dnf* dnf);
// SIGINT, SIGTERM and SIGXCPU set stop_signal; a second SIGINT ends the
// process at once.
void install_stop_signals();
bool raspok_dnf(const char* file_name, St_dnf* dnf);  // true: format error
// Class of the last stored clause, the number of bands of the level table.
int32_t last_clause_class(const St_dnf* dnf);
[[noreturn]] void OnBase_m1(const char* file_name, St_dnf* dnf);
int base_BO83_rs(St_dnf* dnf);
int reset_clock(CHpGNO83* ch);
double compute_duration(uint32_t start, uint32_t end);
int IsCorrectO85_rs(CHpGNO83* ch);

// Set-up (also used by the engine: set_accumO83, my_log_gluO85).
void init_CHpO83(int32_t nb_var, int32_t nb_cl, CHpGNO83* ch);
void init_BO83(St_dnf* dnf, CHpGNO83* ch);
int reset_db_O83(int32_t backtrack_limit, CHpGNO83* ch);
void init_my_log_gluO85(CHpGNO83* ch);
int my_log_gluO85(int level);
void set_randO83(CHpGNO83* ch);
void set_accumO83(CHpGNO83* ch);
void free_memO83();

// ---------------------------------------------------------------- engine routines the driver calls
void TautBO85_rs(CHpGNO83* ch);
void recove_state0_BO85();
void base_reviewBO85_opt1(CHpGNO83* ch);
void base_reviewBO83_opt2(CHpGNO83* ch);
