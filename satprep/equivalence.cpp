// Equivalent-literal substitution through the strongly connected components
// of the binary implication graph (Tarjan's algorithm, without recursion so
// that long implication chains cannot overflow the stack).
#include <algorithm>
#include <cassert>

#include "simplify.h"

namespace {

inline int lit_of_index(uint32_t li) {
    int v = static_cast<int>(li >> 1);
    return (li & 1) ? -v : v;
}

struct Frame {
    uint32_t node; // literal index
    uint32_t pos;  // next position in the occurrence list of its complement
};

// Fills `repr` (by literal index) with each literal's representative; false
// when a component holds a literal and its complement (then unsat, proof closed).
bool find_components(Prep* p, std::vector<int>* repr) {
    size_t nodes = p->occurs.size();
    std::vector<uint32_t> index(nodes, 0), low(nodes, 0);
    std::vector<uint8_t> onStack(nodes, 0);
    std::vector<uint32_t> sccStack, members;
    std::vector<Frame> frames;
    uint32_t counter = 0;
    repr->assign(nodes, 0);
    for (uint32_t root = 2; root < nodes; ++root) {
        int rootVar = static_cast<int>(root >> 1);
        if (p->state[rootVar] != VarState::Free || p->value[rootVar] != 0 || index[root]) continue;
        index[root] = low[root] = ++counter;
        sccStack.push_back(root);
        onStack[root] = 1;
        frames.push_back({root, 0});
        while (!frames.empty()) {
            size_t top = frames.size() - 1;
            uint32_t x = frames[top].node;
            int xl = lit_of_index(x);
            const std::vector<uint32_t>& list = p->occurs[lit_index(-xl)];
            bool descended = false;
            while (frames[top].pos < list.size()) {
                uint32_t c = list[frames[top].pos++];
                ++p->steps;
                if (p->dead[c] || p->size[c] != 2) continue;
                const int* cl = clause_lits(*p, c);
                int y = cl[0] == -xl ? cl[1] : cl[0];
                uint32_t yi = lit_index(y);
                if (!index[yi]) {
                    index[yi] = low[yi] = ++counter;
                    sccStack.push_back(yi);
                    onStack[yi] = 1;
                    frames.push_back({yi, 0});
                    descended = true;
                    break;
                }
                if (onStack[yi]) low[x] = std::min(low[x], index[yi]);
            }
            if (descended) continue;
            if (low[x] == index[x]) {
                members.clear();
                uint32_t m;
                do {
                    m = sccStack.back();
                    sccStack.pop_back();
                    onStack[m] = 0;
                    members.push_back(m);
                } while (m != x);
                uint32_t s = next_stamp(p);
                int rep = lit_of_index(members[0]);
                for (uint32_t mi : members) {
                    p->mark[mi] = s;
                    int ml = lit_of_index(mi);
                    if (var_of(ml) < var_of(rep)) rep = ml;
                }
                for (uint32_t mi : members) {
                    if (p->mark[mi ^ 1] == s) {
                        // l implies its complement and back: the unit, then the empty clause.
                        int l = lit_of_index(mi);
                        int unit = -l;
                        proof_add(p, &unit, 1);
                        prep_set_unsat(p);
                        return false;
                    }
                    (*repr)[mi] = rep;
                }
            }
            frames.pop_back();
            if (!frames.empty()) {
                uint32_t parent = frames.back().node;
                low[parent] = std::min(low[parent], low[x]);
            }
        }
    }
    return true;
}

}  // namespace

bool substitute_equivalences(Prep* p) {
    if (!prep_propagate(p)) return false;
    std::vector<int> repr;
    if (!find_components(p, &repr)) return false;
    auto mapped = [&](int lit) {
        int r = repr[lit_index(lit)];
        return r == 0 ? lit : r;
    };
    std::vector<int> replaced;
    for (int v = 1; v <= p->varsNum; ++v)
        if (p->state[v] == VarState::Free && p->value[v] == 0 && repr[2 * v] != 0 && repr[2 * v] != v)
            replaced.push_back(v);
    if (replaced.empty()) return false;
    // Every clause of a replaced variable, once each.
    std::vector<uint32_t> touched;
    std::vector<uint8_t> seen(p->start.size(), 0);
    for (int v : replaced)
        for (int side : {v, -v})
            for (uint32_t c : p->occurs[lit_index(side)])
                if (!p->dead[c] && !seen[c]) {
                    seen[c] = 1;
                    touched.push_back(c);
                }
    // The entries go first: a unit the substitution finds is pushed after
    // them and so is set before they are replayed.
    for (int v : replaced) {
        int r = mapped(v);
        int pos[2] = {v, -r}, neg[2] = {-v, r};
        prep_push_entry(p, v, pos, 2);
        prep_push_entry(p, -v, neg, 2);
        p->state[v] = VarState::Substituted;
        ++p->stats.substituted;
    }
    // All substituted clauses go in before any original leaves: each one
    // follows by unit propagation over the binary clauses of the chain.
    std::vector<int> clause;
    for (uint32_t c : touched) {
        const int* cl = clause_lits(*p, c);
        uint32_t n = p->size[c];
        uint32_t st = next_stamp(p);
        clause.clear();
        bool tautology = false;
        for (uint32_t i = 0; i < n && !tautology; ++i) {
            int l = mapped(cl[i]);
            if (p->mark[lit_index(l)] == st) continue;
            if (p->mark[lit_index(-l)] == st) tautology = true;
            p->mark[lit_index(l)] = st;
            clause.push_back(l);
        }
        p->steps += n;
        if (!tautology) prep_add_clause(p, clause.data(), static_cast<int>(clause.size()));
        if (p->unsat) return true;
    }
    for (uint32_t c : touched) prep_remove_clause(p, c);
    for (int v : replaced) {
        std::vector<uint32_t>().swap(p->occurs[lit_index(v)]);
        std::vector<uint32_t>().swap(p->occurs[lit_index(-v)]);
    }
    prep_propagate(p);
    return true;
}
