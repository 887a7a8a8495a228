// Congruence closure over gate definitions: two AND gates (or two XOR
// constraints) over the same inputs define equivalent outputs, as the two
// copies of a circuit in a miter do. Each equivalence found goes in as two
// binary clauses; equivalent-literal substitution then merges the outputs,
// which can make the gates that read them congruent in turn.
#include <algorithm>
#include <cassert>

#include "simplify.h"

namespace {

// XOR constraints are looked for over 3 to this many variables (2^(n-1) clauses each).
constexpr uint32_t kXorMaxSize = 5;
// Variables in more clauses than this are not searched for XOR constraints.
constexpr size_t kXorOccurrenceLimit = 32;

enum class GateShape : uint32_t { And, Xor };

// out = AND(inputs) or out = XOR(inputs); the inputs sit in `inputs` at [at, at + n).
struct Gate {
    GateShape shape;
    uint32_t n;
    uint64_t hash;
    uint32_t at;
    int out;
};

struct Gates {
    std::vector<Gate> list;
    std::vector<int> inputs;
};

void add_gate(Gates* g, GateShape shape, int out, int* in, uint32_t n) {
    std::sort(in, in + n);
    uint64_t h = static_cast<uint64_t>(shape) + 1;
    for (uint32_t i = 0; i < n; ++i) h = (h ^ lit_index(in[i])) * 0x9E3779B97F4A7C15ull;
    g->list.push_back({shape, n, h, static_cast<uint32_t>(g->inputs.size()), out});
    g->inputs.insert(g->inputs.end(), in, in + n);
}

// Every AND definition out = AND(l1..lk), k >= 2: binaries (-out li) and a
// clause (out -l1 .. -lk). OR gates are the same with `out` negated.
void collect_and_gates(Prep* p, int out, Gates* g, std::vector<int>* in) {
    uint32_t s = next_stamp(p);
    int binaries = 0;
    for (uint32_t c : p->occurs[lit_index(-out)]) {
        ++p->steps;
        if (p->dead[c] || p->size[c] != 2) continue;
        const int* cl = clause_lits(*p, c);
        p->mark[lit_index(cl[0] == -out ? cl[1] : cl[0])] = s;
        ++binaries;
    }
    if (binaries < 2) return;
    for (uint32_t c : p->occurs[lit_index(out)]) {
        uint32_t n = p->size[c];
        ++p->steps;
        if (p->dead[c] || n < 3 || n > static_cast<uint32_t>(binaries) + 1) continue;
        const int* cl = clause_lits(*p, c);
        p->steps += n;
        in->clear();
        for (uint32_t i = 0; i < n; ++i) {
            if (cl[i] == out) continue;
            if (p->mark[lit_index(-cl[i])] != s) break;
            in->push_back(-cl[i]);
        }
        if (in->size() + 1 == n) add_gate(g, GateShape::And, out, in->data(), n - 1);
    }
}

// XOR constraints whose lowest variable is v: a clause of v of 3 to
// kXorMaxSize literals and the clauses over the same variables with the same
// parity of negative literals, in every sign pattern. Each clause is looked
// at once (`seen`). Each constraint gives one gate per variable: that
// variable, or its complement, is the XOR of the others.
void collect_xor_gates(Prep* p, int v, std::vector<uint8_t>* seen, Gates* g) {
    if (p->occurs[lit_index(v)].size() + p->occurs[lit_index(-v)].size() > kXorOccurrenceLimit) return;
    for (int side : {v, -v}) {
        for (uint32_t c : p->occurs[lit_index(side)]) {
            uint32_t n = p->size[c];
            ++p->steps;
            if (p->dead[c] || (*seen)[c] || n < 3 || n > kXorMaxSize) continue;
            p->steps += n;
            const int* cl = clause_lits(*p, c);
            int vars[kXorMaxSize];
            int parity = 0;
            bool lowest = true;
            for (uint32_t i = 0; i < n; ++i) {
                vars[i] = var_of(cl[i]);
                lowest &= vars[i] >= v;
                parity ^= cl[i] < 0;
            }
            if (!lowest) continue;
            (*seen)[c] = 1;
            std::sort(vars, vars + n);
            uint32_t patterns = 0;
            int found = 0;
            for (int side2 : {v, -v}) {
                for (uint32_t d : p->occurs[lit_index(side2)]) {
                    ++p->steps;
                    if (p->dead[d] || p->size[d] != n || p->sig[d] != p->sig[c]) continue;
                    const int* dl = clause_lits(*p, d);
                    p->steps += n;
                    uint32_t pattern = 0;
                    int dparity = 0;
                    uint32_t matched = 0;
                    for (uint32_t i = 0; i < n; ++i) {
                        const int* at = std::find(vars, vars + n, var_of(dl[i]));
                        if (at == vars + n) break;
                        ++matched;
                        dparity ^= dl[i] < 0;
                        if (dl[i] < 0) pattern |= 1u << (at - vars);
                    }
                    if (matched != n || dparity != parity) continue;
                    // Clauses over the same variables need no second look.
                    (*seen)[d] = 1;
                    if (!(patterns >> pattern & 1)) ++found;
                    patterns |= 1u << pattern;
                }
            }
            if (found != 1 << (n - 1)) continue;
            // The clauses rule out every assignment whose number of true
            // variables has the parity of their negative literals: the
            // variables' XOR is 1 when that parity is even. So xi equals
            // the XOR of the others when that parity is odd, else -xi does.
            for (uint32_t i = 0; i < n; ++i) {
                int in[kXorMaxSize];
                uint32_t k = 0;
                for (uint32_t j = 0; j < n; ++j)
                    if (j != i) in[k++] = vars[j];
                add_gate(g, GateShape::Xor, parity ? vars[i] : -vars[i], in, k);
            }
        }
    }
}

bool same_inputs(const Gates& g, const Gate& a, const Gate& b) {
    return a.shape == b.shape && a.n == b.n && a.hash == b.hash &&
           std::equal(g.inputs.begin() + a.at, g.inputs.begin() + a.at + a.n, g.inputs.begin() + b.at);
}

// Adds (-a b) for a and b the outputs of gates with the same inputs. For AND
// gates it follows by unit propagation. For XOR gates it does once every
// input but the last is set, so the clause extended by each sign pattern of
// those inputs goes into the proof first, then the shorter ones up to the
// binary; the longer ones are deleted after it.
void add_implication(Prep* p, const Gates& g, const Gate& gate, int a, int b) {
    int binary[2] = {-a, b};
    const int* in = g.inputs.data() + gate.at;
    uint32_t split = gate.shape == GateShape::Xor ? gate.n - 1 : 0;
    proof_case_split(p, binary, 2, in, split, 'a');
    prep_add_clause(p, binary, 2);
    proof_case_split(p, binary, 2, in, split, 'd');
}

}  // namespace

bool merge_congruent_gates(Prep* p) {
    if (!prep_propagate(p)) return false;
    Gates g;
    std::vector<int> in;
    std::vector<uint8_t> seen(p->start.size(), 0);
    for (int v = 1; v <= p->varsNum && !out_of_effort(p); ++v) {
        if (p->state[v] != VarState::Free || p->value[v] != 0) continue;
        collect_and_gates(p, v, &g, &in);
        collect_and_gates(p, -v, &g, &in);
        collect_xor_gates(p, v, &seen, &g);
    }
    std::vector<uint32_t> order(g.list.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
        const Gate& a = g.list[x];
        const Gate& b = g.list[y];
        if (a.shape != b.shape) return a.shape < b.shape;
        if (a.n != b.n) return a.n < b.n;
        if (a.hash != b.hash) return a.hash < b.hash;
        return std::lexicographical_compare(g.inputs.begin() + a.at, g.inputs.begin() + a.at + a.n,
                                            g.inputs.begin() + b.at, g.inputs.begin() + b.at + b.n);
    });
    bool any = false;
    for (size_t i = 0; i < order.size() && !p->unsat;) {
        const Gate& first = g.list[order[i]];
        size_t j = i + 1;
        for (; j < order.size() && same_inputs(g, first, g.list[order[j]]); ++j) {
            int a = first.out, b = g.list[order[j]].out;
            // Two definitions of one variable: either the same, or they make
            // the formula unsatisfiable, which search will find.
            if (var_of(a) == var_of(b)) continue;
            add_implication(p, g, first, a, b);
            if (!p->unsat) add_implication(p, g, first, b, a);
            ++p->stats.congruent;
            any = true;
        }
        i = j;
    }
    return any;
}
