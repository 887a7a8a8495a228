// Definitions of the file-level arrays and scalars declared in store.h, and
// the routines on them that the front end and the engine both use.
#include "store.h"

#include <algorithm>

int32_t *cub_set;
CubRec *cub_rec;
int32_t *max_cub_data_pnt;
int32_t max_nb_cub;
int32_t max_base_inc;
int32_t *cub_act;
int32_t *cub_gen;
int32_t max_cub_gen;
int32_t min_saved_rang;
int32_t block_size_boder;

int32_t *guard_in_field;
int32_t pnt_guard_in_field_current = -1;
int32_t pnt_guard_in_field_end = -1;
int32_t *guard_in_begin;
int32_t *guard_in_current;
int32_t *guard_in_end;

int32_t *two_in_field;
int32_t *two_in_begin;

int32_t *lit_ind;
int32_t *lit_n;
int32_t *ac;
int32_t *lit_activity;
int32_t keyac = 1;

int32_t *var_activity;
int32_t *recipe;
int32_t recipe_size;
int32_t *var_gl;

int32_t *derived_lit;
int32_t index_der = -1;
int32_t *der_lit_lev_0;
int32_t nb_der_lit_lev_0;
int32_t *saved_derived_lit;
int32_t *left_choi_lit;
int32_t *queu;
int32_t top_queu_pnt;

int32_t var_choi_stack[64];
int32_t ves_choi_stack[64];
int32_t size_choi_stack;
int32_t pnt_var_choi_stack = -1;
int32_t low_pnt_var_choi_stack;
int32_t border_var_choi_stack;
int32_t pnt_ves_choi_stack = -1;
int32_t my_log_glu[4096];
int32_t max_glu;
int64_t nb_choice_st;
int64_t nb_choice_two;

int32_t min_lev = -1;
int32_t nb_test_conf;

int64_t bk_limit;
int32_t try_if_easy;
int32_t no_memory;
int32_t time_limit;
int32_t is_time_limit;
int32_t delta_bk_for_clock_reset;
int64_t border_bk_for_clock_reset;
double duration;
uint32_t prev_check_point;
uint32_t current_check_point;
volatile std::sig_atomic_t stop_signal;
char *infor;
size_t pnt_info;

void set_accumO83(CHpGNO83 *ch) {
    keyac = 1;
    std::fill(ac, ac + ch->nb_lit, 0);
}

int my_log_gluO85(int level) {
    return level <= 4094 ? my_log_glu[level] : 4095;
}
