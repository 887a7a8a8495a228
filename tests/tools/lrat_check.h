// A small LRAT checker of its own, written apart from the DRAT checker so
// that its LRAT output is judged independently: each added clause must be
// shown by its hints alone, taken in order, starting from the clause's
// negation: every hint but the last is unit (one literal open, that literal
// then set), the last is false. Deletions must name live clauses; ids must
// grow; the proof must add the empty clause. With `only`, just those input
// clauses (0-based) are there to be used: the proof then refutes them alone
// (deleting one of the others is passed over).
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "cnf_formula.h"

// Empty when `lrat` refutes `f`, else what is wrong and where.
inline std::string lrat_problem(const CnfFormula &f, const std::string &lrat,
                                const std::vector<uint32_t> *only = nullptr) {
    std::unordered_map<int64_t, std::vector<int>> live;
    std::vector<uint32_t> all;
    for (int c = 0; c < clause_count(f); ++c)
        all.push_back(static_cast<uint32_t>(c));
    for (uint32_t c : only ? *only : all)
        live[c + 1] = std::vector<int>(f.lits.begin() + f.clauseStart[c],
                                       f.lits.begin() + f.clauseStart[c + 1]);
    std::vector<int8_t> value(static_cast<size_t>(f.varsNum) + 1, 0);
    auto lit_value = [&](int lit) { return lit > 0 ? value[lit] : -value[-lit]; };
    int64_t lastId = clause_count(f);
    std::istringstream in(lrat);
    std::string line;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        const std::string where = "LRAT line " + std::to_string(lineNo) + ": ";
        std::istringstream words(line);
        int64_t id = 0;
        if (!(words >> id)) continue;
        std::string word;
        if (line.find(" d ") != std::string::npos) {
            words >> word;
            int64_t gone = 0;
            while (words >> gone && gone != 0)
                if (live.erase(gone) == 0 && !(only && gone <= clause_count(f)))
                    return where + "deletes absent clause " + std::to_string(gone);
            if (gone != 0) return where + "deletion without a closing 0";
            continue;
        }
        if (id <= lastId) return where + "id " + std::to_string(id) + " does not grow";
        lastId = id;
        std::vector<int> clause;
        int lit = 0;
        std::fill(value.begin(), value.end(), 0);
        while (words >> lit && lit != 0) {
            if (lit > f.varsNum || -lit > f.varsNum) return where + "literal out of range";
            if (lit_value(lit) != 0) return where + "repeated or complementary literal";
            clause.push_back(lit);
            value[lit > 0 ? lit : -lit] = lit > 0 ? -1 : 1;
        }
        bool conflict = false;
        int64_t hint = 0;
        while (words >> hint && hint != 0) {
            if (conflict) return where + "hints after the conflict";
            auto it = live.find(hint);
            if (it == live.end()) return where + "hint " + std::to_string(hint) + " is no live clause";
            int open = 0, openLit = 0;
            for (int l : it->second) {
                if (lit_value(l) == 1) return where + "hint " + std::to_string(hint) + " is satisfied";
                if (lit_value(l) == 0 && l != openLit) {
                    ++open;
                    openLit = l;
                }
            }
            if (open > 1) return where + "hint " + std::to_string(hint) + " is not unit";
            if (open == 0) conflict = true;
            else value[openLit > 0 ? openLit : -openLit] = openLit > 0 ? 1 : -1;
        }
        if (hint != 0) return where + "no closing 0";
        if (!conflict) return where + "the hints give no conflict";
        if (clause.empty()) return "";
        live[id] = clause;
    }
    return "no empty clause";
}
