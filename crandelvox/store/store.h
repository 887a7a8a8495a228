// The data the search runs on, below both the front end and the engine:
// literal codes, the search context (CHpGNO83) and the file-level arrays
// that every routine shares by name, with the few routines on them that
// both sides need.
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
inline int32_t code_compl(int32_t code) {
    return code ^ 1;
}
inline int32_t code_var(int32_t code) {
    return code >> 1;
}

// ---------------------------------------------------------------- search context
// The search context, passed first to every search routine. The five
// counters that can pass 2^31 on long runs are 64-bit.
struct CHpGNO83 {
    int32_t nb_var;
    int32_t nb_lit;  // 2 * nb_var
    int32_t nb_cub;  // cubes are 1 .. nb_cub-1
    int32_t cur_lev; // -1 outside the search
    int32_t max_lev;
    int32_t nb_cub_reviewed;
    int32_t last_cl_class;
    int32_t result; // 2 undecided, 0 model found, 1 tautology proved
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
    int32_t conf_cub; // 0 when the conflict came from a two-literal clause
    int32_t last_cub;
    int32_t nb_two;
    int32_t nb_zero_glu;
};

// ---------------------------------------------------------------- cube store
// One record per cube: where its codes lie and its first two codes, the
// guards. Propagation decides most visits of a cube from this record alone
// (16 bytes, never split across cache lines) and reads the codes only to
// look for a new guard, so the record is kept exact wherever a cube's first
// two codes change. A one-code cube has guard1 = guard0: the other guard
// of its only code is the code itself.
struct CubRec {
    int32_t off; // its codes are cub_set[off] .. cub_set[off + len - 1]
    int32_t len;
    int32_t guard0; // the codes at positions 0 and 1
    int32_t guard1;
};

// Cube i (1 <= i < nb_cub) is cub_rec[i]; cub_rec[nb_cub].off is where the
// next cube's codes go. Index 0 is never a cube.
extern int32_t *cub_set;
extern CubRec *cub_rec;           // max_nb_cub + 1 entries
extern int32_t *max_cub_data_pnt; // last usable entry of cub_set
extern int32_t max_nb_cub;
extern int32_t max_base_inc;
extern int32_t *cub_act;
extern int32_t *cub_gen;
extern int32_t max_cub_gen;
extern int32_t min_saved_rang;
extern int32_t block_size_boder;

inline int32_t *cube_begin(int32_t c) {
    return cub_set + cub_rec[c].off;
}
inline int32_t *cube_end(int32_t c) {
    return cub_set + cub_rec[c].off + cub_rec[c].len;
}
// Makes cube c the codes from b (in cub_set) to e, guards included.
inline void set_cube(int32_t c, const int32_t *b, const int32_t *e) {
    CubRec &r = cub_rec[c];
    r.off = static_cast<int32_t>(b - cub_set);
    r.len = static_cast<int32_t>(e - b);
    r.guard0 = r.len > 0 ? b[0] : NONE;
    r.guard1 = r.len > 1 ? b[1] : r.guard0;
}
// Marks e (in cub_set) as the end of the store, where cube c begins.
inline void set_store_end(int32_t c, const int32_t *e) {
    cub_rec[c] = CubRec{static_cast<int32_t>(e - cub_set), 0, NONE, NONE};
}

// ---------------------------------------------------------------- guard lists
// Positions are indices into guard_in_field. The list of code L is
// guard_in_begin[L] .. guard_in_current[L] inclusive (empty when current is
// begin - 1) and may grow up to guard_in_end[L] inclusive.
extern int32_t *guard_in_field;
extern int32_t pnt_guard_in_field_current; // last reserved entry, -1 when none
extern int32_t pnt_guard_in_field_end;     // last entry of the arena
extern int32_t *guard_in_begin;
extern int32_t *guard_in_current;
extern int32_t *guard_in_end;

// ---------------------------------------------------------------- two-literal lists
// The list of code L is two_in_field[two_in_begin[L] .. two_in_begin[L+1]),
// possibly ended earlier by NONE. Positions are indices.
extern int32_t *two_in_field; // 2 * nb_two + 1 entries
extern int32_t *two_in_begin; // nb_lit + 1 entries

// ---------------------------------------------------------------- per code (nb_lit each)
extern int32_t *lit_ind;      // level the code became true at, -2 while not true
extern int32_t *lit_n;        // reason: > 0 cube index, <= 0 minus the forcing code
extern int32_t *ac;           // stamps, current when equal to keyac
extern int32_t *lit_activity; // learned cubes that held the code
extern int32_t keyac;

// ---------------------------------------------------------------- per variable
extern int32_t *var_activity; // nb_var + 1: activity; after a model 0 true, 1 false, 2 free
extern int32_t *recipe;       // nb_var: the cube being derived
extern int32_t recipe_size;
extern int32_t *var_gl; // level array in force under strategies 1 and 3 (not owning)

// ---------------------------------------------------------------- trail and levels
extern int32_t *derived_lit;   // 2 * (nb_var + 1): codes true at levels >= 1
extern int32_t index_der;      // top entry, -1 when empty
extern int32_t *der_lit_lev_0; // nb_var + 2000: codes true at level 0
extern int32_t nb_der_lit_lev_0;
extern int32_t *saved_derived_lit; // nb_var + 2, by level
extern int32_t *left_choi_lit;     // nb_var + 2, decision code of each level
extern int32_t *queu;              // nb_lit + 201: propagation queue
extern int32_t top_queu_pnt;       // index one past the last queued code

// ---------------------------------------------------------------- decision support
// Stack positions are indices; -1 is "one before entry 0".
extern int32_t var_choi_stack[64];
extern int32_t ves_choi_stack[64];
extern int32_t size_choi_stack; // 32, 48 or 64
extern int32_t pnt_var_choi_stack;
extern int32_t low_pnt_var_choi_stack;
extern int32_t border_var_choi_stack;
extern int32_t pnt_ves_choi_stack;
extern int32_t my_log_glu[4096]; // scaled level -> weight
extern int32_t max_glu;          // largest level value
extern int64_t nb_choice_st;
extern int64_t nb_choice_two;

// Engine scalars the driver sets before each search call.
extern int32_t min_lev;
extern int32_t nb_test_conf;

// ---------------------------------------------------------------- run control and report
extern int64_t bk_limit; // a multiple of block_size_boder; 64-bit as limits reach 2^31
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
extern char *infor;     // report buffer, grows as needed
extern size_t pnt_info; // where the next text goes (offset into infor)

// ---------------------------------------------------------------- routines on the data
// Stamp reset when the stamps run out: keyac = 1 and every ac entry 0.
void set_accumO83(CHpGNO83 *ch);
// Weight of a (scaled) variable level from my_log_glu; 4095 past the table.
int my_log_gluO85(int level);

// ---------------------------------------------------------------- allocation and fatal exits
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
