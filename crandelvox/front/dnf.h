// The formula as the reader leaves it, with the run parameters of the
// command line: what set-up turns into a search context.
#pragma once

#include <cstdint>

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
