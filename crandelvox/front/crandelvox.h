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
    int32_t last_cl_class;  // class of the last stored clause (bands of the level table)
    int32_t backtrack_limit;
    int32_t strategy;        // 0 to 4
    int32_t run_time_limit;  // seconds of processor time
};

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

// Command line: fills the run parameters; returns 0 to go on, 1 after the
// usage text was printed.
int read_command_line(int argc, char** argv, St_dnf* dnf);
bool raspok_dnf(const char* file_name, St_dnf* dnf);  // true: format error
// Class of the last stored clause, the number of bands of the level table.
int32_t last_clause_class(const St_dnf* dnf);
[[noreturn]] void OnBase_m1(const char* file_name, St_dnf* dnf);
int base_BO83_rs(St_dnf* dnf);
int reset_clock(CHpGNO83* ch);
double compute_duration(uint32_t start, uint32_t end);
int IsCorrectO85_rs(CHpGNO83* ch);

// Set-up.
void init_CHpO83(int32_t nb_var, int32_t nb_cl, CHpGNO83* ch);
void init_BO83(St_dnf* dnf, CHpGNO83* ch);
int reset_db_O83(int32_t backtrack_limit, CHpGNO83* ch);
void init_my_log_gluO85(CHpGNO83* ch);
void set_randO83(CHpGNO83* ch);
void free_memO83();
