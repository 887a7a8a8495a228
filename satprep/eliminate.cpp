// Bounded variable elimination by clause distribution.
#include <algorithm>
#include <cassert>

#include "simplify.h"

namespace {

constexpr uint32_t kResolventLimit = 20; // no resolvent longer than this
constexpr int64_t kProductLimit = 1000;  // positive times negative occurrences
constexpr int kGrowth = 2;               // resolvents allowed beyond the clauses replaced: 2
                                         // made velmora 1.2-2.6x faster on the UNSAT factoring and
                                         // multiplier files; 4 and 8 cost crandelvox up to 2x there.
                                         // Only while the literals do not grow: on factoring that
                                         // keeps the output smaller and crandelvox faster

bool in_gate(const std::vector<uint32_t>& gate, uint32_t c) {
    return std::find(gate.begin(), gate.end(), c) != gate.end();
}

// The resolvent of c and d on v, appended to `out` (its length first), or
// nothing when it is a tautology. False when it is longer than the limit.
bool resolve(Prep* p, uint32_t c, uint32_t d, int v, std::vector<int>* out, bool* tautology) {
    uint32_t s = next_stamp(p);
    size_t at = out->size();
    out->push_back(0);
    *tautology = false;
    const int* cl = clause_lits(*p, c);
    for (uint32_t i = 0; i < p->size[c]; ++i)
        if (cl[i] != v) {
            p->mark[lit_index(cl[i])] = s;
            out->push_back(cl[i]);
        }
    const int* dl = clause_lits(*p, d);
    for (uint32_t i = 0; i < p->size[d]; ++i) {
        int l = dl[i];
        if (l == -v || p->mark[lit_index(l)] == s) continue;
        if (p->mark[lit_index(-l)] == s) {
            *tautology = true;
            break;
        }
        out->push_back(l);
    }
    p->steps += p->size[c] + p->size[d];
    size_t len = out->size() - at - 1;
    if (*tautology) {
        out->resize(at);
        return true;
    }
    (*out)[at] = static_cast<int>(len);
    return len <= kResolventLimit;
}

// Eliminates v when that adds at most kGrowth clauses, and adds clauses only
// when their literals are no more than those they replace. Its clauses go onto the
// reconstruction stack before the resolvents come in, so that any unit the
// resolvents give is replayed before them.
bool try_eliminate(Prep* p, int v, std::vector<uint32_t>* gate, std::vector<int>* resolvents) {
    size_t pos = prep_clean_occurs(p, lit_index(v));
    size_t neg = prep_clean_occurs(p, lit_index(-v));
    if (pos == 0 && neg == 0) return false;
    if (static_cast<int64_t>(pos) * static_cast<int64_t>(neg) > kProductLimit) return false;
    GateKind kind = find_gate(p, v, gate);
    bool haveGate = kind != GateKind::None;
    const std::vector<uint32_t>& P = p->occurs[lit_index(v)];
    const std::vector<uint32_t>& N = p->occurs[lit_index(-v)];
    size_t bound = pos + neg + kGrowth;
    size_t count = 0;
    resolvents->clear();
    for (uint32_t c : P) {
        bool cg = haveGate && in_gate(*gate, c);
        for (uint32_t d : N) {
            if (haveGate && cg == in_gate(*gate, d)) continue;
            bool tautology;
            if (!resolve(p, c, d, v, resolvents, &tautology)) return false;
            if (!tautology && ++count > bound) return false;
        }
    }
    // Growth beyond the clauses replaced is allowed only while the literals
    // do not grow.
    if (count > pos + neg) {
        size_t removedLits = 0;
        for (uint32_t c : P) removedLits += p->size[c];
        for (uint32_t c : N) removedLits += p->size[c];
        if (resolvents->size() - count > removedLits) return false;
    }
    if (haveGate) ++p->stats.gates;
    p->stats.andGates += kind == GateKind::And;
    p->stats.xorGates += kind == GateKind::Xor;
    p->stats.iteGates += kind == GateKind::IfThenElse;
    for (uint32_t c : P) prep_push_entry(p, v, clause_lits(*p, c), static_cast<int>(p->size[c]));
    for (uint32_t c : N) prep_push_entry(p, -v, clause_lits(*p, c), static_cast<int>(p->size[c]));
    std::vector<uint32_t> removed(P.begin(), P.end());
    removed.insert(removed.end(), N.begin(), N.end());
    p->state[v] = VarState::Eliminated;
    ++p->stats.eliminated;
    for (size_t at = 0; at < resolvents->size() && !p->unsat;) {
        int n = (*resolvents)[at];
        prep_add_clause(p, resolvents->data() + at + 1, n);
        ++p->stats.resolvents;
        at += n + 1;
    }
    for (uint32_t c : removed) prep_remove_clause(p, c);
    std::vector<uint32_t>().swap(p->occurs[lit_index(v)]);
    std::vector<uint32_t>().swap(p->occurs[lit_index(-v)]);
    prep_propagate(p);
    return true;
}

}  // namespace

bool eliminate_variable(Prep* p, int v) {
    std::vector<uint32_t> gate;
    std::vector<int> resolvents;
    return try_eliminate(p, v, &gate, &resolvents);
}

bool eliminate_variables(Prep* p) {
    if (!prep_propagate(p)) return false;
    std::vector<std::pair<int64_t, int>> order;
    // Only variables whose clauses changed since they were last tried.
    for (int v = 1; v <= p->varsNum; ++v) {
        if (!p->touched[v] || p->state[v] != VarState::Free || p->value[v] != 0) continue;
        int64_t pos = static_cast<int64_t>(p->occurs[lit_index(v)].size());
        int64_t neg = static_cast<int64_t>(p->occurs[lit_index(-v)].size());
        if (pos + neg == 0 || pos * neg > kProductLimit) continue;
        order.push_back({pos * neg - pos - neg, v});
    }
    std::sort(order.begin(), order.end());
    bool any = false;
    std::vector<uint32_t> gate;
    std::vector<int> resolvents;
    for (auto [cost, v] : order) {
        if (p->unsat || out_of_effort(p)) break;
        if (p->state[v] != VarState::Free || p->value[v] != 0) continue;
        p->touched[v] = 0;
        any |= try_eliminate(p, v, &gate, &resolvents);
    }
    return any;
}
