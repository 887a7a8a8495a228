// Summing XOR constraints. A variable whose clauses are exactly two XOR
// constraints (an edge of a parity formula) is eliminated by replacing them
// with their sum, smallest sum first: the variables both share cancel, where
// resolution would keep them in 2^k times as many clauses until
// strengthening removed them. Bounded elimination stops at the first sums
// because an XOR over k variables takes 2^(k-1) clauses; a parity formula
// needs the sums to go on until the constraints meet in the empty clause.
#include <algorithm>
#include <array>
#include <cassert>
#include <map>

#include "simplify.h"

namespace {

// No sum over more variables than this (2^11 clauses).
constexpr uint32_t kSumLimit = 14;
// The proof of each of the 2^(m-1) clauses of a sum over m variables splits
// on the k variables the two constraints share besides the eliminated one,
// in 2^(k+1) steps: at most 2^kProofLimit steps a sum.
constexpr uint32_t kProofLimit = 16;
constexpr uint32_t kNone = UINT32_MAX;

// One XOR constraint of the variable eliminated: its other variables, sorted,
// and the value of the XOR of all its variables.
struct Xor {
    std::array<int, kSumLimit> vars;
    uint32_t n = 0;
    int value = 0;
};

// The variables of a sum: those in exactly one constraint, and the shared ones.
struct Sum {
    std::vector<int> only, shared;
};

// Live clauses in the occurrence list of literal index li. The list keeps
// its dead entries: bounded elimination orders variables by the lists'
// lengths, and cleaning them here would change its order on every formula.
size_t live_count(Prep* p, uint32_t li) {
    size_t n = 0;
    for (uint32_t c : p->occurs[li]) n += !p->dead[c];
    p->steps += static_cast<int64_t>(p->occurs[li].size());
    return n;
}

bool same_variables(Prep* p, uint32_t c, uint32_t d) {
    if (p->size[c] != p->size[d] || p->sig[c] != p->sig[d]) return false;
    uint32_t s = next_stamp(p);
    const int* cl = clause_lits(*p, c);
    const int* dl = clause_lits(*p, d);
    uint32_t n = p->size[c];
    p->steps += 2 * n;
    for (uint32_t i = 0; i < n; ++i) p->mark[2 * var_of(cl[i])] = s;
    for (uint32_t i = 0; i < n; ++i)
        if (p->mark[2 * var_of(dl[i])] != s) return false;
    return true;
}

// The clauses of v as two XOR constraints: two groups over one set of
// variables each, a group over n variables holding all 2^(n-1) sign
// patterns with one parity of negative literals. False when they are not.
bool read_xor_pair(Prep* p, int v, Xor x[2]) {
    size_t pos = live_count(p, lit_index(v)), neg = live_count(p, lit_index(-v));
    // An XOR constraint has as many clauses with v as with -v: most
    // variables of other formulas fail here, before any clause is read.
    if (pos != neg || pos == 0 || pos + neg > (size_t{2} << (kSumLimit - 1))) return false;
    uint32_t first[2] = {kNone, kNone};
    int all[2][kSumLimit];
    std::array<uint64_t, (1u << kSumLimit) / 64> seen[2] = {};
    uint32_t count[2] = {0, 0};
    int parity[2] = {0, 0};
    for (int side : {v, -v})
        for (uint32_t c : p->occurs[lit_index(side)]) {
            if (p->dead[c]) continue;
            uint32_t n = p->size[c];
            if (n < 2 || n > kSumLimit) return false;
            const int* cl = clause_lits(*p, c);
            int negatives = 0;
            for (uint32_t i = 0; i < n; ++i) negatives += cl[i] < 0;
            // Two constraints over the same variables differ in parity.
            int g = 0;
            while (g < 2 && first[g] != kNone &&
                   ((negatives & 1) != parity[g] || !same_variables(p, first[g], c)))
                ++g;
            if (g == 2) return false;
            if (first[g] == kNone) {
                first[g] = c;
                for (uint32_t i = 0; i < n; ++i) all[g][i] = var_of(cl[i]);
                std::sort(all[g], all[g] + n);
                parity[g] = negatives & 1;
            }
            uint32_t pattern = 0;
            for (uint32_t i = 0; i < n; ++i)
                if (cl[i] < 0) pattern |= 1u << (std::find(all[g], all[g] + n, -cl[i]) - all[g]);
            if (seen[g][pattern / 64] >> (pattern % 64) & 1) return false;
            seen[g][pattern / 64] |= uint64_t{1} << (pattern % 64);
            ++count[g];
        }
    if (first[1] == kNone) return false;
    for (int g = 0; g < 2; ++g) {
        uint32_t n = p->size[first[g]];
        if (count[g] != 1u << (n - 1)) return false;
        // The clauses rule out every assignment with as many true variables
        // (mod 2) as they have negative literals.
        x[g].value = parity[g] ^ 1;
        x[g].n = 0;
        for (uint32_t i = 0; i < n; ++i)
            if (all[g][i] != v) x[g].vars[x[g].n++] = all[g][i];
    }
    return true;
}

// The variables of two sorted sets that are in one of them only, and those
// in both.
void split_sets(const int* a, size_t na, const int* b, size_t nb, Sum* s) {
    s->only.clear();
    s->shared.clear();
    std::set_symmetric_difference(a, a + na, b, b + nb, std::back_inserter(s->only));
    std::set_intersection(a, a + na, b, b + nb, std::back_inserter(s->shared));
}

void split_variables(const Xor x[2], Sum* s) {
    split_sets(x[0].vars.data(), x[0].n, x[1].vars.data(), x[1].n, s);
}

// How good summing v's two constraints is, lower first: the sum's variables,
// then the constraints' (on the parity files this keeps the largest sum 2-6
// variables smaller than the sum's size alone). kNone when v's clauses are
// not two constraints or the sum is not worth making.
uint32_t sum_rank(Prep* p, int v, Xor x[2], Sum* s) {
    if (!read_xor_pair(p, v, x)) return kNone;
    split_variables(x, s);
    if (s->only.size() > kSumLimit || s->only.size() + s->shared.size() > kProofLimit) return kNone;
    return static_cast<uint32_t>(s->only.size() << 8 | (x[0].n + x[1].n));
}

// Replaces v's two constraints by their sum. Every clause of the sum follows
// by unit propagation once the shared variables are set (then v follows from
// one constraint and the other is falsified), so the proof splits on them.
void sum_out(Prep* p, int v, const Xor x[2], const Sum& s) {
    std::vector<uint32_t> removed;
    for (int side : {v, -v})
        for (uint32_t c : p->occurs[lit_index(side)]) {
            if (p->dead[c]) continue;
            removed.push_back(c);
            prep_push_entry(p, side, clause_lits(*p, c), static_cast<int>(p->size[c]));
        }
    p->state[v] = VarState::Eliminated;
    ++p->stats.eliminated;
    ++p->stats.xorSums;
    // XOR(only) = value0 ^ value1: its clauses have the other parity of negative literals.
    int negatives = x[0].value ^ x[1].value ^ 1;
    uint32_t m = static_cast<uint32_t>(s.only.size());
    uint32_t k = static_cast<uint32_t>(s.shared.size());
    std::vector<int> clause;
    for (uint32_t mask = 0; mask < (1u << m) && !p->unsat; ++mask) {
        if ((__builtin_popcount(mask) & 1) != negatives) continue;
        clause.clear();
        for (uint32_t i = 0; i < m; ++i) clause.push_back(mask >> i & 1 ? -s.only[i] : s.only[i]);
        p->steps += m << k;
        proof_case_split(p, clause.data(), static_cast<int>(m), s.shared.data(), k, 'a');
        prep_add_clause(p, clause.data(), static_cast<int>(m));
        proof_case_split(p, clause.data(), static_cast<int>(m), s.shared.data(), k, 'd');
    }
    for (uint32_t c : removed) prep_remove_clause(p, c);
    std::vector<uint32_t>().swap(p->occurs[lit_index(v)]);
    std::vector<uint32_t>().swap(p->occurs[lit_index(-v)]);
    prep_propagate(p);
}

bool usable(const Prep& p, int v) { return p.state[v] == VarState::Free && p.value[v] == 0; }

// Plays the phase on the constraints' variables alone, smallest sum first
// (ties to the smaller constraints, then the lower variable), into `order`:
// true when every variable that is in two constraints can go that way, no
// sum over kSumLimit variables or kProofLimit proof steps. When it cannot,
// the phase does nothing: stopping half-way would leave constraints of
// thousands of clauses for the solver (and their cost to make), where
// bounded elimination leaves small ones.
bool plan_sums(Prep* p, std::vector<int>* order) {
    std::map<std::pair<std::vector<int>, int>, int> ids; // a constraint's variables and value
    std::vector<std::vector<int>> sets;
    std::vector<std::array<int, 2>> owner(p->varsNum + 1, {-1, -1});
    std::vector<int> pure;
    Xor x[2];
    for (int v = 1; v <= p->varsNum && !out_of_effort(p); ++v) {
        if (!usable(*p, v) || !read_xor_pair(p, v, x)) continue;
        for (int g = 0; g < 2; ++g) {
            std::vector<int> vars(x[g].vars.begin(), x[g].vars.begin() + x[g].n);
            vars.insert(std::upper_bound(vars.begin(), vars.end(), v), v);
            auto [at, fresh] = ids.insert({{vars, x[g].value}, static_cast<int>(sets.size())});
            if (fresh) sets.push_back(vars);
            owner[v][g] = at->second;
        }
        pure.push_back(v);
    }
    order->clear();
    Sum sum;
    for (;;) {
        if (out_of_effort(p)) return false;
        int best = 0;
        uint32_t bestRank = kNone;
        bool left = false;
        for (int v : pure) {
            auto [a, b] = owner[v];
            if (a < 0 || b < 0 || a == b) continue;
            left = true;
            split_sets(sets[a].data(), sets[a].size(), sets[b].data(), sets[b].size(), &sum);
            p->steps += static_cast<int64_t>(sets[a].size() + sets[b].size());
            // v itself is shared, and no split for the proof.
            if (sum.only.size() > kSumLimit || sum.only.size() + sum.shared.size() - 1 > kProofLimit) continue;
            uint32_t rank = static_cast<uint32_t>(sum.only.size() << 8 | (sets[a].size() + sets[b].size() - 2));
            if (rank < bestRank) {
                bestRank = rank;
                best = v;
            }
        }
        if (best == 0) return !left;
        order->push_back(best);
        auto [a, b] = owner[best];
        split_sets(sets[a].data(), sets[a].size(), sets[b].data(), sets[b].size(), &sum);
        for (int u : sum.shared) owner[u] = {-1, -1};
        for (int u : sets[b])
            for (int& o : owner[u])
                if (o == b) o = a;
        sets[a] = sum.only;
        sets[b].clear();
    }
}

}  // namespace

bool eliminate_xor_variables(Prep* p) {
    std::vector<int> order;
    if (!prep_propagate(p) || !plan_sums(p, &order)) return false;
    // The constraints are as the plan saw them, so every sum it made is
    // there to make, in the same order.
    Xor x[2];
    Sum s;
    bool any = false;
    for (int v : order) {
        if (p->unsat || !usable(*p, v) || sum_rank(p, v, x, &s) == kNone) break;
        sum_out(p, v, x, s);
        any = true;
    }
    return any;
}
