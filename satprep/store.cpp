// The clause store: loading, adding, removing and shortening clauses, the
// proof they write, and top-level unit propagation.
#include <algorithm>
#include <cassert>
#include <chrono>

#include "prep.h"

namespace {

// Compared after a whole clause is written, so the buffer can pass 4 MiB by one clause.
constexpr size_t kProofFlushBytes = 4 << 20;

// One bit per variable modulo 64, signs ignored. A bit of c missing from d proves that c has a
// variable d lacks, so c can neither subsume nor strengthen d. The reverse proves nothing:
// variables 1 and 65 share a bit.
uint64_t signature_of(const int* lits, uint32_t n) {
    uint64_t s = 0;
    for (uint32_t i = 0; i < n; ++i) s |= uint64_t{1} << (var_of(lits[i]) & 63);
    return s;
}

void proof_clause(Prep* p, char kind, const int* lits, int n) {
    ProofWriter& w = p->proof;
    if (!w.out && !w.sink) return;
    if (w.binary) {
        w.buffer.push_back(kind);
        for (int i = 0; i < n; ++i) {
            // Seven bits at a time, lowest first, with the high bit set on each byte but the last:
            // u = 300 gives 172, then 2.
            uint32_t u = lit_index(lits[i]);
            while (u > 127) {
                w.buffer.push_back(static_cast<char>((u & 127) | 128));
                u >>= 7;
            }
            w.buffer.push_back(static_cast<char>(u));
        }
        w.buffer.push_back(0);
    } else {
        if (kind == 'd') w.buffer += "d ";
        char num[16];
        for (int i = 0; i < n; ++i) {
            int len = std::snprintf(num, sizeof num, "%d ", lits[i]);
            w.buffer.append(num, len);
        }
        w.buffer += "0\n";
    }
    if (w.buffer.size() > kProofFlushBytes) proof_flush(p);
}

// Removes `lit` from clause c in place (proof: the shorter clause, then the
// deletion of the longer), leaving the occurrence lists alone. A clause left
// with one literal becomes an assignment, an empty one makes the formula unsat.
void shrink_clause(Prep* p, uint32_t c, int lit) {
    assert(!p->dead[c]);
    int* cl = p->lits.data() + p->start[c];
    uint32_t n = p->size[c];
    p->scratch.clear();
    for (uint32_t i = 0; i < n; ++i)
        if (cl[i] != lit) p->scratch.push_back(cl[i]);
    assert(p->scratch.size() + 1 == n);
    // The shorter clause is justified by the longer one, so it is added before the deletion, and
    // the store is overwritten only after both lines have read it.
    proof_add(p, p->scratch.data(), static_cast<int>(p->scratch.size()));
    proof_delete(p, cl, static_cast<int>(n));
    std::copy(p->scratch.begin(), p->scratch.end(), cl);
    for (int l : p->scratch) p->touched[var_of(l)] = 1;
    p->size[c] = --n;
    p->sig[c] = signature_of(cl, n);
    if (n == 1) {
        int unit = cl[0];
        // The unit is already in the proof from the addition above. It must stay there for later
        // steps, so it is neither deleted nor written again.
        prep_remove_clause(p, c, false);
        prep_assign(p, unit, false);
    } else if (n == 0) {
        prep_remove_clause(p, c, false);
        p->unsat = true;
    } else if (!p->queued[c]) {
        // A shorter clause may subsume more than before, so it is tried again; the flag keeps it
        // from entering the queue twice.
        p->queued[c] = 1;
        p->subsumeQueue.push_back(c);
    }
}

// Orders by variable only, which puts equal and complementary literals next to each other for
// prep_load: 3 -1 -3 becomes -1 3 -3.
void insertion_sort(int* a, uint32_t n) {
    for (uint32_t i = 1; i < n; ++i) {
        int x = a[i];
        uint32_t j = i;
        while (j > 0 && var_of(a[j - 1]) > var_of(x)) {
            a[j] = a[j - 1];
            --j;
        }
        a[j] = x;
    }
}

}  // namespace

void prep_set_unsat(Prep* p) {
    if (p->unsat) return;
    p->unsat = true;
    proof_add(p, nullptr, 0);
}

uint32_t next_stamp(Prep* p) {
    // Raising the stamp unmarks everything without touching the array. After a wrap old marks
    // could match again, so they are cleared and counting restarts at 1, leaving 0 for unmarked.
    if (++p->stamp == 0) {
        std::fill(p->mark.begin(), p->mark.end(), 0);
        p->stamp = 1;
    }
    return p->stamp;
}

bool out_of_effort(Prep* p) {
    if (p->steps > p->stepLimit) {
        p->stats.budgetHit = true;
        return true;
    }
    // The clock is read once per 200000 steps. A phase started after a timeout has limit 0 and
    // steps 0, which passes the test above, but its nextClockCheck of 0 forces a reading here that
    // stops it.
    if (p->steps >= p->nextClockCheck) {
        p->nextClockCheck = p->steps + 200000;
        double now = std::chrono::duration<double>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
        if (now > p->deadline) {
            p->stats.timeHit = true;
            p->stepLimit = p->steps; // the remaining phases stop at once too
            return true;
        }
    }
    return false;
}

void proof_add(Prep* p, const int* lits, int n) { proof_clause(p, 'a', lits, n); }
void proof_delete(Prep* p, const int* lits, int n) { proof_clause(p, 'd', lits, n); }

// proof_clause flushes only when the buffer is large, so a last call is needed once all clauses
// are written. The in-memory sink takes precedence over the file.
void proof_flush(Prep* p) {
    ProofWriter& w = p->proof;
    if (w.buffer.empty()) return;
    if (w.sink) w.sink->append(w.buffer);
    else if (w.out) std::fwrite(w.buffer.data(), 1, w.buffer.size(), w.out);
    w.buffer.clear();
}

// Writes base extended by every sign pattern of the first len split literals. Adding goes from len
// = k down to 1, so each clause is the resolvent of two just added; for k = 2 that is four
// clauses, then two, from which base itself follows. Deleting covers the same clauses, shortest
// first. The shift needs k below 32.
void proof_case_split(Prep* p, const int* base, int n, const int* split, uint32_t k, char kind) {
    if (!p->proof.out && !p->proof.sink) return;
    // Scratch is overwritten for each clause, so base must not point into it.
    assert(base < p->scratch.data() || base >= p->scratch.data() + p->scratch.size());
    std::vector<int>& clause = p->scratch;
    for (uint32_t step = 0; step < k; ++step) {
        uint32_t len = kind == 'a' ? k - step : step + 1;
        for (uint32_t mask = 0; mask < (1u << len); ++mask) {
            clause.assign(base, base + n);
            for (uint32_t i = 0; i < len; ++i) clause.push_back(mask >> i & 1 ? split[i] : -split[i]);
            if (kind == 'a') proof_add(p, clause.data(), static_cast<int>(clause.size()));
            else proof_delete(p, clause.data(), static_cast<int>(clause.size()));
        }
    }
}

// The proof target must be set before this call, since normalising already writes proof lines.
// Arrays are sized by the highest variable that occurs, which can differ from the declared count.
void prep_load(Prep* p, CnfFormula&& f) {
    p->declaredVars = f.varsNum;
    p->lits = std::move(f.lits);
    p->varsNum = 0;
    for (int l : p->lits) p->varsNum = std::max(p->varsNum, var_of(l));
    int clauses = clause_count(f);
    size_t lits2 = 2 * static_cast<size_t>(p->varsNum) + 2;
    p->value.assign(p->varsNum + 1, 0);
    p->state.assign(p->varsNum + 1, VarState::Free);
    p->touched.assign(p->varsNum + 1, 1);
    p->mark.assign(lits2, 0);
    p->start.resize(clauses);
    p->size.resize(clauses);
    p->sig.resize(clauses);
    p->dead.assign(clauses, 0);
    p->queued.assign(clauses, 0);
    // Normalise each clause in place: sorted by variable, no duplicate
    // literal; tautologies and the clauses later found satisfied go.
    std::vector<uint32_t> counts(lits2, 0);
    std::vector<int> original;
    for (int c = 0; c < clauses; ++c) {
        uint32_t b = f.clauseStart[c], n = f.clauseStart[c + 1] - b;
        int* cl = p->lits.data() + b;
        // Clauses keep their input offsets; one that loses literals just leaves unused slots
        // behind it.
        p->start[c] = b;
        // Sorting and compaction overwrite the input literals, which the deletion lines below
        // still need.
        if (p->proof.out || p->proof.sink) original.assign(cl, cl + n);
        insertion_sort(cl, n);
        uint32_t k = 0;
        bool tautology = false;
        for (uint32_t i = 0; i < n; ++i) {
            // Looking at the last kept literal is enough: copies are adjacent unless the opposite
            // sign lies between them, and then the clause is a tautology anyway. 2 -1 2 becomes -1
            // 2, while 3 -3 3 is dropped.
            if (k > 0 && cl[k - 1] == cl[i]) continue;
            if (k > 0 && cl[k - 1] == -cl[i]) tautology = true;
            cl[k++] = cl[i];
        }
        p->size[c] = k;
        if (tautology) {
            ++p->stats.tautologies;
            p->dead[c] = 1;
            proof_delete(p, original.data(), static_cast<int>(n));
            continue;
        }
        if (k < n) {
            p->stats.duplicateLits += n - k;
            proof_add(p, cl, static_cast<int>(k));
            proof_delete(p, original.data(), static_cast<int>(n));
        }
        p->sig[c] = signature_of(cl, k);
        ++p->liveClauses;
        if (k == 0) {
            p->dead[c] = 1;
            --p->liveClauses;
            prep_set_unsat(p);
            continue;
        }
        // Units become assignments and never enter the occurrence lists. They only wait in `units`
        // here; simplify propagates them first thing.
        if (k == 1) {
            p->dead[c] = 1;
            --p->liveClauses;
            prep_assign(p, cl[0], false);
            continue;
        }
        for (uint32_t i = 0; i < k; ++i) ++counts[lit_index(cl[i])];
    }
    f.clauseStart = {};
    // Nothing more is done with a formula already refuted.
    if (p->unsat) return;
    // After the early return above the lists have no slots at all, so code that indexes them has
    // to test unsat first, as prep_propagate does.
    p->occurs.resize(lits2);
    for (size_t li = 0; li < lits2; ++li) p->occurs[li].reserve(counts[li]);
    counts = {};
    for (int c = 0; c < clauses; ++c) {
        if (p->dead[c]) continue;
        const int* cl = clause_lits(*p, c);
        for (uint32_t i = 0; i < p->size[c]; ++i) p->occurs[lit_index(cl[i])].push_back(c);
    }
}

// Returns the new clause's index, or UINT32_MAX when nothing is stored because the clause was
// empty or a unit. `lits` must not point into p->lits, which grows here; the growth also
// invalidates pointers to other clauses' literals.
uint32_t prep_add_clause(Prep* p, const int* lits, int n) {
    proof_add(p, lits, n);
    if (n == 0) {
        p->unsat = true;
        return UINT32_MAX;
    }
    if (n == 1) {
        prep_assign(p, lits[0], false);
        return UINT32_MAX;
    }
    uint32_t c = static_cast<uint32_t>(p->start.size());
    p->start.push_back(static_cast<uint32_t>(p->lits.size()));
    p->lits.insert(p->lits.end(), lits, lits + n);
    p->size.push_back(n);
    p->sig.push_back(signature_of(lits, n));
    p->dead.push_back(0);
    p->queued.push_back(1);
    p->subsumeQueue.push_back(c);
    ++p->liveClauses;
    // A literal assigned by a unit not yet propagated is fine: propagation
    // still walks this list.
    for (int i = 0; i < n; ++i) {
        p->occurs[lit_index(lits[i])].push_back(c);
        p->touched[var_of(lits[i])] = 1;
    }
    return c;
}

// Only marks the clause dead. Its index stays in the occurrence lists until prep_clean_occurs, so
// whoever walks them must check `dead`.
void prep_remove_clause(Prep* p, uint32_t c, bool proofDelete) {
    assert(!p->dead[c]);
    const int* cl = clause_lits(*p, c);
    if (proofDelete) proof_delete(p, cl, static_cast<int>(p->size[c]));
    for (uint32_t i = 0; i < p->size[c]; ++i) p->touched[var_of(cl[i])] = 1;
    p->dead[c] = 1;
    --p->liveClauses;
}

void prep_strengthen(Prep* p, uint32_t c, int lit) {
    // The last entry fills the gap, so a caller walking this same list must look at the current
    // slot again. The other literals' lists stay valid, as c still contains them.
    std::vector<uint32_t>& list = p->occurs[lit_index(lit)];
    auto at = std::find(list.begin(), list.end(), c);
    assert(at != list.end());
    *at = list.back();
    list.pop_back();
    ++p->stats.strengthened;
    shrink_clause(p, c, lit);
}

void prep_assign(Prep* p, int lit, bool writeUnit) {
    int v = var_of(lit);
    int8_t want = lit > 0 ? 1 : -1;
    if (p->value[v] == want) return;
    // Written before the conflict test: with 4 already true, assigning -4 puts the unit -4 in the
    // proof and then the empty clause that follows from both.
    if (writeUnit) proof_add(p, &lit, 1);
    if (p->value[v] == -want) {
        prep_set_unsat(p);
        return;
    }
    assert(p->state[v] == VarState::Free);
    p->value[v] = want;
    p->state[v] = VarState::Fixed;
    p->units.push_back(lit);
    // With no other literals the entry is just length 1 and the literal.
    prep_push_entry(p, lit, nullptr, 0);
    ++p->stats.fixed;
}

// Works through `units` in order of assignment. With unit 1, clause -1 2 shrinks to the unit 2,
// which is appended and handled by a later pass of the same loop.
bool prep_propagate(Prep* p) {
    while (!p->unsat && p->unitsDone < p->units.size()) {
        int lit = p->units[p->unitsDone++];
        std::vector<uint32_t>& sat = p->occurs[lit_index(lit)];
        for (uint32_t c : sat) {
            if (p->dead[c]) continue;
            prep_remove_clause(p, c);
            ++p->stats.satisfiedRemoved;
        }
        std::vector<uint32_t>().swap(sat);
        // The list is taken out first: shortening may assign more units.
        std::vector<uint32_t> falsified;
        falsified.swap(p->occurs[lit_index(-lit)]);
        for (uint32_t c : falsified) {
            if (p->dead[c] || p->unsat) continue;
            ++p->stats.falseLitsRemoved;
            // The list holding these clauses is already detached, so there is no entry to erase as
            // prep_strengthen does.
            shrink_clause(p, c, -lit);
        }
    }
    return !p->unsat;
}

size_t prep_clean_occurs(Prep* p, uint32_t li) {
    std::vector<uint32_t>& list = p->occurs[li];
    // Charged by the length before cleaning, since dead entries cost a visit too.
    p->steps += static_cast<int64_t>(list.size());
    size_t k = 0;
    for (uint32_t c : list)
        if (!p->dead[c]) list[k++] = c;
    list.resize(k);
    return k;
}

// The length goes in front and counts the pivot but not itself; it is filled in last because the
// pivot is skipped among the literals. Pivot 5 with 1 5 -2 is stored as 3, 5, 1, -2.
void prep_push_entry(Prep* p, int pivot, const int* lits, int n) {
    size_t at = p->stack.size();
    p->stack.push_back(0);
    p->stack.push_back(pivot);
    for (int i = 0; i < n; ++i)
        if (lits[i] != pivot) p->stack.push_back(lits[i]);
    p->stack[at] = static_cast<int>(p->stack.size() - at - 1);
}
