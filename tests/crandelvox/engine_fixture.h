// A small formula loaded into the search database, for tests that drive the
// engine routines one step at a time.
#pragma once

#include <cstdlib>
#include <vector>

#include "branch.h"
#include "derive.h"
#include "guards.h"
#include "review.h"
#include "search.h"
#include "setup.h"
#include "subst.h"
#include "literal_codes.h"

using EngineClauses = std::vector<std::vector<int32_t>>; // input literals, e.g. {1, -2}

struct EngineDb {
    St_dnf dnf{};
    CHpGNO83 ch{};
    int32_t *levels = nullptr;

    EngineDb(int32_t nb_var, const EngineClauses &clauses, int32_t strategy = 0) {
        size_t codes = 0;
        for (const auto &c : clauses)
            codes += c.size();
        dnf.lits = static_cast<int32_t *>(std::malloc((codes + 1) * sizeof(int32_t)));
        dnf.cl_begin =
            static_cast<int32_t **>(std::malloc((clauses.size() + 2) * sizeof(int32_t *)));
        int32_t *w = dnf.lits;
        for (size_t i = 0; i < clauses.size(); ++i) {
            dnf.cl_begin[i] = w;
            for (int32_t lit : clauses[i])
                *w++ = lit_code(lit);
        }
        dnf.cl_begin[clauses.size()] = w;
        dnf.nb_var = nb_var;
        dnf.nb_cl = static_cast<int32_t>(clauses.size());
        dnf.backtrack_limit = 1000;
        levels =
            static_cast<int32_t *>(std::calloc(static_cast<size_t>(nb_var) + 1, sizeof(int32_t)));
        init_CHpO83(nb_var, dnf.nb_cl, &ch);
        ch.codes.var_gl = levels;
        ch.strategy = strategy;
        init_BO83(&dnf, &ch);
        ch.strategy = strategy; // the strategy under test, whatever the formula looks like
        ReadyForRun();
        reset_choices(&ch); // as a run starts, for tests that ask for decisions directly
    }
    ~EngineDb() {
        free_memO83(&ch);
        std::free(levels);
    }
    EngineDb(const EngineDb &) = delete;
    EngineDb &operator=(const EngineDb &) = delete;

    // What the driver does before every search call.
    void ReadyForRun() {
        ch.run.nb_test_conf = 0;
        ch.cur_lev = -1;
        ch.run.min_lev = -1;
    }

    // Opens level 0 as the search loop does.
    void EnterLevelZero() {
        ch.cur_lev = 0;
        ch.trail.saved_derived_lit[0] = ch.trail.index_der;
    }

    // Opens the next level with the given decision code and propagates it.
    int Decide(int32_t code) {
        ++ch.cur_lev;
        ch.trail.left_choi_lit[ch.cur_lev] = code;
        const int conflict = SubstitutionB3L_BO85_rs(&ch);
        if (!conflict) ch.trail.saved_derived_lit[ch.cur_lev] = ch.trail.index_der;
        return conflict;
    }

    // Stores a cube after the last one, guarded by its first two codes, as
    // if it had been learned with the given activity.
    int32_t AddLearnedCube(const std::vector<int32_t> &codes, int32_t activity = 0) {
        const int32_t c = ch.nb_cub;
        int32_t *const b = cube_begin(&ch, c);
        int32_t *w = b;
        for (int32_t code : codes)
            *w++ = code;
        set_cube(&ch, c, b, w);
        set_store_end(&ch, c + 1, w);
        append_guard(codes[0], c, &ch);
        if (codes.size() > 1) append_guard(codes[1], c, &ch);
        ch.cubes.cub_act[c] = activity;
        ch.cubes.cub_gen[c] = 1;
        ++ch.nb_cub;
        ++ch.nb_new_cub;
        ch.last_cub = c;
        return c;
    }

    std::vector<int32_t> CubeCodes(int32_t i) const {
        return {cube_begin(&ch, i), cube_end(&ch, i)};
    }

    std::vector<int32_t> GuardEntries(int32_t code) const {
        const GuardLists &g = ch.guards;
        return {g.guard_in_field + g.guard_in_begin[code], g.guard_in_field + g.guard_in_current[code] + 1};
    }

    // Makes a code true at a level without propagating it.
    void SetTrue(int32_t code, int32_t level) {
        ch.codes.lit_ind[code] = level;
    }
};
