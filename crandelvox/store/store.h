// GLOSSARY. The design's names are kept so the code maps to the design; in
// plain words their stems are (several are transliterated Russian words;
// "reading" marks a stem whose source is our best guess from its use):
//   cub, cube      a conjunction of codes: the negation of an input clause
//   cl             an input clause; St_dnf, dnf: the formula as read;
//                  ncl: the number of a cube (ncl_br the cube branched in)
//   base, db       the database of cubes; OnBase: the run on it; init_B
//                  builds it, reset_db rebuilds it larger, free_mem frees it
//   code, lit      a literal as a number (see "codes" below)
//   nb_            "number of"; pnt: a position (index); max_/min_: bounds
//   lev            a decision level; cur_lev the present one, back_lev the
//                  one to go back to, min_lev (-1) leaving the search
//   ind            (lit_ind) the level a code became true at
//   lit_n          the reason of a code: the number of the cube (or, negated,
//                  of the code) that forced it
//   der, derived   codes made true (the trail); der_lit_lev_0 those of level 0
//   queu           the propagation queue
//   guard          one of the first two codes of a cube, which it is listed
//                  under; guard_in_*: the guard lists, two_in_*: the
//                  two-literal lists
//   two            two-literal clauses, kept apart from the cubes
//   Substitution, subst   making codes true and following what they force;
//                  SubstitutionB3L after a decision (the left branch),
//                  SubstitutR after a backjump, for the complement of the
//                  dominator (the right branch) (reading)
//   Taut           the search for a proof that the DNF is a tautology
//   sbros          "reset": unwinding the whole search to level -1, for a
//                  restart, a review that is due or a stop signal
//   recove         "recover": restore the state below a level (its codes made
//                  not true again); resert: "reset", scale activities down
//   recipe         the cube being derived from a conflict; dominator: its
//                  code of the conflict level (the first UIP); asserting the
//                  learned cube makes the complement of the dominator true
//   left, tr       a decision, the left (first) branch of a node, as in
//                  left_choi_lit; tr: the path of the decisions in force;
//                  change_tr makes the learned cube the cube of that path,
//                  incl_lefttr includes (stores) the learned cube (reading)
//   choi, choice   a decision; left_choi_lit the decision code of a level;
//                  br: branch; is_branch_lit chooses the code to branch on
//   choice_*       the strategies: wide (strategy 0, over many recent
//                  cubes), glu (1, by level), stat (2, static order), va2
//                  (3, by variable activity), lia (4, polarity by literal
//                  activity) (reading); stack: from the recent learned cubes
//   ves            "weight": get_lit_ves the look-ahead weight of a code,
//                  ves_choi_stack the candidates' weights; ves2 (in
//                  is_ves2_and_neud): a cube of weight two, its two guards
//                  free and every other code true
//   ud / neud      "satisfied" / "not satisfied": a cube whose clause is
//                  satisfied is dead
//   est            an estimate (get_cub_est: a cube's score)
//   act, activity  how often a code, variable or cube took part in conflicts
//   gen            a cube's derivation depth; max_cub_gen the deepest
//   gl, glu        the level (depth) a variable has in the cvar_level
//                  section; my_log_glu the weight of such a level
//   rang           "rank", here a cube's length: saved_rang_old and
//                  saved_rang_all are the lengths above which a review
//                  deletes little-used learned cubes
//   boder          "border": block_size_boder, the learned cubes after which
//                  a review is due (runs restart in between)
//   ac, keyac      per-code stamps and the current stamp; set_accum resets them
//   bk             backtracks; bk_limit their limit
//   rand           random k-CNF: set_rand its settings, is_rand the mark
//   raspok         loading the input file into St_dnf ("unpacking") (reading)
//   infor          "information": the report text
//   Upo, ub, voz   "order", "decreasing", "increasing": Uponeub sorts into
//                  non-decreasing (ascending) order, Uponevoz into
//                  non-increasing (descending) order
//   review         deleting and compacting cubes between runs
// Suffixes: _sh1 is a Shell sort; _opt1 and _opt2 are the review's two
// forms (with and without codes fixed at level 0). O83, O85, BO83, BO85,
// B3, V83, _rs, _m, _m1, the _opt of choice_va2_opt and the name CHpGNO83
// are labels without meaning.
//
// The data the search runs on, below both the front end and the engine:
// literal codes and the search context CHpGNO83, a record that owns every
// array and scalar of one search and its proof writer (proof.h) and is
// passed first to every routine that touches them, with the few routines on
// it that both sides need. Nothing of a search lives at file level but the
// stop flag below; the allocation helpers are in alloc.h.
//
// The solver works on the negated formula: each input clause is a cube of a
// DNF, and the CNF is unsatisfiable exactly when that DNF is a tautology.
// A code L is "true" in the search when lit_ind[L] >= 0, which means the
// input literal with code L is false.
#pragma once

#include "alloc.h"
#include "proof.h"

#include <cassert>
#include <csignal>
#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------- codes
// Input literal v has code 2(v-1), -v has code 2(v-1)+1: the complement of
// code L is L ^ 1 and its variable (counted from 0) L >> 1, written so
// throughout.
constexpr int32_t NONE = -1; // no literal; ends two-literal lists
// lit_ind of a code that is not true (any level is >= 0).
constexpr int32_t NOT_TRUE = -2;

// What the search has decided (the values of CHpGNO83::result).
enum SearchResult : int32_t {
    RESULT_MODEL = 0,     // a model of the CNF was found
    RESULT_TAUTOLOGY = 1, // the DNF is a tautology: the CNF is unsatisfiable
    RESULT_UNDECIDED = 2,
};

// The decision strategies: the values of CHpGNO83::strategy and of the
// command line's s option, which the report names.
enum Strategy : int32_t {
    STRATEGY_GENERAL = 0,     // branch in the best of the newest learned cubes
    STRATEGY_LEVELS = 1,      // for equivalence checking: weighs the cvar_level levels
    STRATEGY_STATIC = 2,      // the lowest free variable
    STRATEGY_ACTIVITY = 3,    // the most active free variable, whatever the cubes' order
    STRATEGY_NEWEST_CUBE = 4, // the most active code of the newest usable cube
    STRATEGY_COUNT
};

// ---------------------------------------------------------------- sizes
// Most cubes the store may grow by beyond its input (max_base_inc); a run
// that ends unsolved at this cap reports that resources ran out.
constexpr int32_t kGrowthRoomCap = 2600000;
// Entries of the propagation queue beyond one per code.
constexpr int32_t kQueueSpare = 201;
// Entries of der_lit_lev_0 beyond one per variable.
constexpr int32_t kLevel0Spare = 2000;
// Room of the two choice stacks; size_choi_stack uses 32, 48 or all of it.
constexpr int32_t kChoiceStackRoom = 64;
// Entries of the level table my_log_glu; scaled levels run up to the last.
constexpr int32_t kLevelTableSize = 4096;
constexpr int32_t kLevelTableLast = kLevelTableSize - 1;
// saved_rang_all starts here, and a review never lowers it below.
constexpr int32_t kLongCubeLengthFloor = 42;
// Largest stamp: the next one starts again at 1, with every ac entry cleared.
constexpr int32_t kLastStamp = 0x7FFFFFFE;

// ---------------------------------------------------------------- cube store
// One record per cube: where its codes lie and its first two codes, the
// guards. Propagation decides most visits of a cube from this record alone
// (16 bytes, never split across cache lines) and reads the codes only to
// look for a new guard, so the record is kept exact wherever a cube's first
// two codes change. A one-code cube has guard1 = guard0: the other guard
// of its only code is the code itself.
struct CubeRecord {
    int32_t off; // its codes are cub_set[off] .. cub_set[off + len - 1]
    int32_t len;
    int32_t guard0; // the codes at positions 0 and 1
    int32_t guard1;
};

// Cube i (1 <= i < nb_cub) is cube_records[i]; cube_records[nb_cub].off is where the
// next cube's codes go. Index 0 is never a cube.
struct CubeStore {
    int32_t *cub_set = nullptr;
    CubeRecord *cube_records = nullptr;  // max_nb_cub + 1 entries
    int32_t *max_cub_data_pnt = nullptr; // last usable entry of cub_set
    int32_t max_nb_cub = 0;
    int32_t max_base_inc = 0;
    int32_t *cub_act = nullptr; // per cube: times it took part in an analysis
    int32_t *cub_gen = nullptr; // per cube: depth of its derivation, 0 for input cubes
    int32_t max_cub_gen = 0;
    int32_t min_saved_rang = 0;
    int32_t block_size_boder = 0;
};

// ---------------------------------------------------------------- guard lists
// Positions are indices into guard_in_field. The list of code L is
// guard_in_begin[L] .. guard_in_current[L] inclusive (empty when current is
// begin - 1) and may grow up to guard_in_end[L] inclusive.
struct GuardLists {
    int32_t *guard_in_field = nullptr;
    int32_t pnt_guard_in_field_current = -1; // last reserved entry, -1 when none
    int32_t pnt_guard_in_field_end = -1;     // last entry of the arena
    int32_t *guard_in_begin = nullptr;
    int32_t *guard_in_current = nullptr;
    int32_t *guard_in_end = nullptr;
};

// ---------------------------------------------------------------- two-literal lists
// The list of code L is two_in_field[two_in_begin[L] .. two_in_begin[L+1]),
// possibly ended earlier by NONE. Positions are indices.
struct TwoLists {
    int32_t *two_in_field = nullptr; // 2 * nb_two + 1 entries
    int32_t *two_in_begin = nullptr; // nb_lit + 1 entries
};

// ---------------------------------------------------------------- literal codes and activity
struct CodeState {
    // Per code (nb_lit each).
    int32_t *lit_ind = nullptr;      // level the code became true at, NOT_TRUE while not true
    int32_t *lit_n = nullptr;        // reason: > 0 cube index, <= 0 minus the forcing code
    int32_t *ac = nullptr;           // stamps, current when equal to keyac
    int32_t *lit_activity = nullptr; // learned cubes that held the code
    int32_t keyac = 1;
    // Per variable.
    int32_t *var_activity = nullptr; // nb_var + 1: activity; after a model 0 true, 1 false, 2 free
    int32_t *var_gl = nullptr;       // level array in force under strategies 1 and 3 (not owning)
    // The analysis: the cube being derived, and the code of the learned cube
    // that became true at the conflict level. A conflict on a two-literal
    // clause gives its two codes in guard_0 and guard_1 instead of a cube.
    int32_t *recipe = nullptr; // nb_var entries
    int32_t recipe_size = 0;
    int32_t dominator = 0;
    int32_t guard_0 = 0;
    int32_t guard_1 = 0;
};

// ---------------------------------------------------------------- trail and queue
struct Trail {
    int32_t *derived_lit = nullptr;   // 2 * (nb_var + 1): codes true at levels >= 1
    int32_t index_der = -1;           // top entry, -1 when empty
    int32_t *der_lit_lev_0 = nullptr; // nb_var + kLevel0Spare: codes true at level 0
    int32_t nb_der_lit_lev_0 = 0;
    int32_t *saved_derived_lit = nullptr; // nb_var + 2, by level
    int32_t *left_choi_lit = nullptr;     // nb_var + 2, decision code of each level
    int32_t *queu = nullptr;              // nb_lit + kQueueSpare: propagation queue
    int32_t top_queu_pnt = 0;             // index one past the last queued code
};

// ---------------------------------------------------------------- choice support
// Stack positions are indices; -1 is "one before entry 0".
struct ChoiceSupport {
    int32_t var_choi_stack[kChoiceStackRoom] = {};
    int32_t ves_choi_stack[kChoiceStackRoom] = {};
    int32_t size_choi_stack = 0; // 32, 48 or 64
    int32_t pnt_var_choi_stack = -1;
    int32_t low_pnt_var_choi_stack = 0;
    int32_t border_var_choi_stack = 0;
    int32_t pnt_ves_choi_stack = -1;
    int32_t my_log_glu[kLevelTableSize] = {}; // scaled level -> weight
    int32_t max_glu = 0;           // largest level value
    int64_t nb_choice_st = 0;
    int64_t nb_choice_two = 0;
    int32_t ncl_br = 0; // the cube the strategy-0 choice branched in
    // Where the static choice resumes its scan: every variable below it was
    // assigned when it last chose.
    int32_t static_scan_from = 0;
};

// ---------------------------------------------------------------- run control
struct RunControl {
    // Set by the driver before each search call.
    int32_t min_lev = -1;
    int32_t nb_test_conf = 0;
    int64_t bk_limit = 0; // a multiple of block_size_boder; 64-bit as limits reach 2^31
    int32_t try_if_easy = 0;
    int32_t no_memory = 0;
    int32_t time_limit = 0;
    int32_t is_time_limit = 0;
    int32_t delta_bk_for_clock_reset = 0;
    int64_t border_bk_for_clock_reset = 0;
    double duration = 0;
    uint32_t prev_check_point = 0;
    uint32_t current_check_point = 0;
};

// ---------------------------------------------------------------- report
// Composed while the run goes on, printed in one piece at the end.
struct ReportText {
    char *infor = nullptr; // grows as needed
    size_t pnt_info = 0;   // where the next text goes (offset into infor)
    size_t capacity = 0;   // capacity of infor
    size_t stats_at = 0;   // where the statistics lines begin in infor
};

// ---------------------------------------------------------------- search context
// The search context, passed first to every search routine: the run's
// counters and, by section, every array and scalar of one search, and its
// proof writer. The run driver owns it; set-up fills it in. The five
// counters that can pass 2^31 on long runs are 64-bit.
struct CHpGNO83 {
    int32_t nb_var;
    int32_t nb_lit;  // 2 * nb_var
    int32_t nb_cub;  // cubes are 1 .. nb_cub-1
    int32_t cur_lev; // -1 outside the search
    int32_t max_lev;
    int32_t nb_cub_reviewed;
    int32_t last_cl_class;
    int32_t result; // a SearchResult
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

    CubeStore cubes;
    GuardLists guards;
    TwoLists twos;
    CodeState codes;
    Trail trail;
    ChoiceSupport choice;
    RunControl run;
    ReportText report;
    // The proof of this search, written to through every hook as the
    // search learns and reviews; closed when no proof was asked for.
    ProofWriter proof;
};

// The number of the signal that asked the run to stop (SIGINT, SIGTERM,
// SIGXCPU), 0 while none came. The one file-level variable: a signal
// handler can reach no record. The search polls it where it unwinds for a
// restart; the driver then ends the run as a limit would.
extern volatile std::sig_atomic_t stop_signal;

// The codes of cube c (1 <= c < nb_cub) are cube_begin(c) .. cube_end(c);
// cube_begin(nb_cub) is where the next learned cube goes.
inline int32_t *cube_begin(const CHpGNO83 *ch, int32_t c) {
    return ch->cubes.cub_set + ch->cubes.cube_records[c].off;
}
inline int32_t *cube_end(const CHpGNO83 *ch, int32_t c) {
    const CubeRecord &r = ch->cubes.cube_records[c];
    return ch->cubes.cub_set + r.off + r.len;
}
// Makes cube c the codes from b (in cub_set) to e, guards included: sets
// its record, whose guards are the first two codes. Expects the codes to
// lie inside the store. Does not touch the guard lists.
inline void set_cube(CHpGNO83 *ch, int32_t c, const int32_t *b, const int32_t *e) {
    // A cube lies inside the store and past the cube index 0.
    assert(c >= 1 && c < ch->cubes.max_nb_cub && b <= e && e <= ch->cubes.max_cub_data_pnt + 1);
    CubeRecord &r = ch->cubes.cube_records[c];
    r.off = static_cast<int32_t>(b - ch->cubes.cub_set);
    r.len = static_cast<int32_t>(e - b);
    r.guard0 = r.len > 0 ? b[0] : NONE;
    r.guard1 = r.len > 1 ? b[1] : r.guard0;
}
// Marks e (in cub_set) as the end of the store, where cube c (the next
// one to be stored) begins. Expects e at or after the end of cube c-1.
inline void set_store_end(CHpGNO83 *ch, int32_t c, const int32_t *e) {
    // The store ends past the last cube and within its room.
    assert(c >= 0 && c <= ch->cubes.max_nb_cub);
    assert(c == 0 ? e == ch->cubes.cub_set : e >= cube_end(ch, c - 1));
    assert(e <= ch->cubes.max_cub_data_pnt + 1);
    ch->cubes.cube_records[c] =
        CubeRecord{static_cast<int32_t>(e - ch->cubes.cub_set), 0, NONE, NONE};
}

// A code is true when its input literal is false; a variable is free while
// neither of its codes is true.
inline bool is_true(const CHpGNO83 *ch, int32_t l) {
    return ch->codes.lit_ind[l] >= 0;
}
inline bool var_free(const CHpGNO83 *ch, int32_t v) {
    return ch->codes.lit_ind[2 * v] < 0 && ch->codes.lit_ind[2 * v + 1] < 0;
}
inline bool code_free(const CHpGNO83 *ch, int32_t l) {
    return var_free(ch, l >> 1);
}
// A cube whose guard has its complement true is dead; the record tells
// without reading the codes.
inline bool guard_dead(const CHpGNO83 *ch, int32_t c) {
    const CubeRecord &r = ch->cubes.cube_records[c];
    return is_true(ch, r.guard0 ^ 1) || is_true(ch, r.guard1 ^ 1);
}

// ---------------------------------------------------------------- routines on the data
// Stamp reset when the stamps run out: keyac = 1 and every ac entry 0.
void set_accumO83(CHpGNO83 *ch);
// Weight of a (scaled) variable level from my_log_glu; kLevelTableLast past the table.
int my_log_gluO85(const CHpGNO83 *ch, int level);

#ifndef NDEBUG
// For the checking builds: true when every guard list lies inside the
// arena and holds only cubes that have its code among their first two
// codes, and every cube of the store is listed exactly once under each of
// its guards (once for a one-code cube).
bool guard_lists_consistent(const CHpGNO83 *ch);
#endif

// Takes a fresh stamp for a propagation round or an analysis; when the
// stamps run out, ac is cleared and they start again at 1.
inline void new_stamp(CHpGNO83 *ch) {
    if (ch->codes.keyac == kLastStamp)
        set_accumO83(ch);
    else
        ++ch->codes.keyac;
}
