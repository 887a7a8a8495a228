// Gate definitions of a variable among its own clauses: AND/OR, XOR (up to
// five inputs counted with the output), if-then-else. Resolving only gate
// against non-gate clauses is enough then: resolvents of two gate clauses are
// tautologies, and those of two non-gate clauses follow from the others.
#include <cassert>

#include "simplify.h"

namespace {

// Gates are looked for only among few clauses: the search is quadratic (XOR)
// and cubic (if-then-else) in them.
constexpr size_t kGateOccurrenceLimit = 16;

bool live_of_size(const Prep& p, uint32_t c, uint32_t n) { return !p.dead[c] && p.size[c] == n; }

// out = AND of the literals l with a binary clause (-out l); the long clause
// (out -l1 ... -lk) completes it.
bool find_and(Prep* p, int out, std::vector<uint32_t>* gate) {
    uint32_t s = next_stamp(p);
    std::vector<std::pair<int, uint32_t>> binaries; // (l, clause (-out l))
    for (uint32_t c : p->occurs[lit_index(-out)]) {
        ++p->steps;
        if (!live_of_size(*p, c, 2)) continue;
        const int* cl = clause_lits(*p, c);
        int l = cl[0] == -out ? cl[1] : cl[0];
        p->mark[lit_index(l)] = s;
        binaries.push_back({l, c});
    }
    if (binaries.empty()) return false;
    for (uint32_t c : p->occurs[lit_index(out)]) {
        ++p->steps;
        if (p->dead[c] || p->size[c] < 2) continue;
        const int* cl = clause_lits(*p, c);
        uint32_t n = p->size[c];
        p->steps += n;
        bool all = true;
        for (uint32_t i = 0; i < n && all; ++i)
            if (cl[i] != out && p->mark[lit_index(-cl[i])] != s) all = false;
        if (!all) continue;
        gate->push_back(c);
        for (uint32_t i = 0; i < n; ++i) {
            if (cl[i] == out) continue;
            for (auto& b : binaries)
                if (b.first == -cl[i]) {
                    gate->push_back(b.second);
                    break;
                }
        }
        return true;
    }
    return false;
}

// Clauses over exactly the variables of a clause c of v, with the same parity
// of negative literals, in every sign pattern of that parity.
bool find_xor(Prep* p, int v, std::vector<uint32_t>* gate) {
    for (int side : {v, -v}) {
        for (uint32_t c : p->occurs[lit_index(side)]) {
            uint32_t n = p->size[c];
            if (p->dead[c] || n < 3 || n > 5) continue;
            const int* cl = clause_lits(*p, c);
            int vars[5];
            uint32_t s = next_stamp(p);
            int parity = 0;
            for (uint32_t i = 0; i < n; ++i) {
                vars[i] = var_of(cl[i]);
                p->mark[2 * vars[i]] = s;
                parity ^= cl[i] < 0;
            }
            uint32_t seen = 0, want = 1u << (n - 1);
            gate->clear();
            for (int side2 : {v, -v}) {
                for (uint32_t d : p->occurs[lit_index(side2)]) {
                    ++p->steps;
                    if (!live_of_size(*p, d, n) || p->sig[d] != p->sig[c]) continue;
                    const int* dl = clause_lits(*p, d);
                    p->steps += n;
                    uint32_t pattern = 0;
                    int dparity = 0;
                    bool same = true;
                    for (uint32_t i = 0; i < n && same; ++i) {
                        int dv = var_of(dl[i]);
                        if (p->mark[2 * dv] != s) same = false;
                        dparity ^= dl[i] < 0;
                        for (uint32_t k = 0; k < n; ++k)
                            if (vars[k] == dv && dl[i] < 0) pattern |= 1u << k;
                    }
                    if (!same || dparity != parity || (seen >> pattern & 1)) continue;
                    seen |= 1u << pattern;
                    gate->push_back(d);
                }
            }
            if (gate->size() == want) return true;
            gate->clear();
        }
    }
    return false;
}

// A live clause of exactly the three literals a, b, c, or UINT32_MAX.
uint32_t find_ternary(Prep* p, int a, int b, int c) {
    for (uint32_t d : p->occurs[lit_index(a)]) {
        ++p->steps;
        if (!live_of_size(*p, d, 3)) continue;
        const int* dl = clause_lits(*p, d);
        int found = 0;
        for (int i = 0; i < 3; ++i) found += dl[i] == a || dl[i] == b || dl[i] == c;
        if (found == 3) return d;
    }
    return UINT32_MAX;
}

// out = (c ? t : e): (-out -c t) (-out c e) (out -c -t) (out c -e).
bool find_ite(Prep* p, int out, std::vector<uint32_t>* gate) {
    std::vector<uint32_t>& list = p->occurs[lit_index(-out)];
    for (size_t i = 0; i < list.size(); ++i) {
        uint32_t a = list[i];
        if (!live_of_size(*p, a, 3)) continue;
        for (size_t j = i + 1; j < list.size(); ++j) {
            uint32_t b = list[j];
            ++p->steps;
            if (!live_of_size(*p, b, 3)) continue;
            int ao[2], bo[2], na = 0, nb = 0;
            for (int k = 0; k < 3; ++k) {
                int x = clause_lits(*p, a)[k], y = clause_lits(*p, b)[k];
                if (x != -out) ao[na++] = x;
                if (y != -out) bo[nb++] = y;
            }
            if (na != 2 || nb != 2) continue;
            for (int ai = 0; ai < 2; ++ai)
                for (int bi = 0; bi < 2; ++bi) {
                    if (ao[ai] != -bo[bi]) continue;
                    int notC = ao[ai], t = ao[1 - ai], e = bo[1 - bi];
                    if (var_of(t) == var_of(e)) continue;
                    uint32_t x = find_ternary(p, out, notC, -t);
                    if (x == UINT32_MAX) continue;
                    uint32_t y = find_ternary(p, out, -notC, -e);
                    if (y == UINT32_MAX) continue;
                    *gate = {a, b, x, y};
                    return true;
                }
        }
    }
    return false;
}

// Whether a clause of v and one of -v, each of 3 to 5 literals, share at
// least two other variables: every XOR and if-then-else definition of v has
// such a pair, and on random formulas hardly any variable does, so this
// spares them the quadratic and cubic searches. Signatures filter the pairs.
bool has_close_pair(Prep* p, int v) {
    uint64_t own = uint64_t{1} << (v & 63);
    for (uint32_t c : p->occurs[lit_index(v)]) {
        if (p->dead[c] || p->size[c] < 3 || p->size[c] > 5) continue;
        const int* cl = clause_lits(*p, c);
        // Shared variables besides v share a signature bit other than v's
        // unless they fall on v's bit.
        bool onOwnBit = false;
        for (uint32_t i = 0; i < p->size[c]; ++i)
            onOwnBit |= var_of(cl[i]) != v && (var_of(cl[i]) & 63) == (v & 63);
        for (uint32_t d : p->occurs[lit_index(-v)]) {
            ++p->steps;
            if (p->dead[d] || p->size[d] < 3 || p->size[d] > 5) continue;
            if (!onOwnBit && (p->sig[c] & p->sig[d] & ~own) == 0) continue;
            const int* dl = clause_lits(*p, d);
            int shared = 0;
            for (uint32_t i = 0; i < p->size[c]; ++i)
                for (uint32_t k = 0; k < p->size[d]; ++k)
                    shared += var_of(cl[i]) != v && var_of(cl[i]) == var_of(dl[k]);
            if (shared >= 2) return true;
        }
    }
    return false;
}

}  // namespace

GateKind find_gate(Prep* p, int v, std::vector<uint32_t>* gate) {
    gate->clear();
    if (p->occurs[lit_index(v)].size() + p->occurs[lit_index(-v)].size() > 2 * kGateOccurrenceLimit)
        return GateKind::None;
    for (int out : {v, -v})
        if (find_and(p, out, gate)) return GateKind::And;
    gate->clear();
    if (!has_close_pair(p, v)) return GateKind::None;
    if (find_xor(p, v, gate)) return GateKind::Xor;
    gate->clear();
    for (int out : {v, -v})
        if (find_ite(p, out, gate)) return GateKind::IfThenElse;
    gate->clear();
    return GateKind::None;
}
