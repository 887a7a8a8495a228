// Backward subsumption and self-subsuming strengthening.
#include <cassert>

#include "simplify.h"

namespace {

// Subsumers longer than this are not tried: long clauses rarely subsume.
constexpr uint32_t kSubsumerLimit = 100;

// Tests clause c against every clause with the variable of c that occurs least.
void subsume_from(Prep* p, uint32_t c) {
    uint32_t n = p->size[c];
    const int* cl = clause_lits(*p, c);
    uint32_t s = next_stamp(p);
    int best = cl[0];
    size_t bestCount = SIZE_MAX;
    for (uint32_t i = 0; i < n; ++i) {
        p->mark[lit_index(cl[i])] = s;
        size_t count = p->occurs[lit_index(cl[i])].size() + p->occurs[lit_index(-cl[i])].size();
        if (count < bestCount) {
            bestCount = count;
            best = cl[i];
        }
    }
    uint64_t csig = p->sig[c];
    for (int side : {best, -best}) {
        std::vector<uint32_t>& list = p->occurs[lit_index(side)];
        size_t i = 0;
        while (i < list.size() && !p->unsat) {
            uint32_t d = list[i];
            if (d == c || p->dead[d] || p->size[d] < n || (csig & ~p->sig[d]) != 0) {
                ++i;
                continue;
            }
            const int* dl = clause_lits(*p, d);
            uint32_t dn = p->size[d];
            p->steps += dn;
            uint32_t same = 0, opposite = 0;
            int flip = 0;
            for (uint32_t k = 0; k < dn && opposite < 2; ++k) {
                if (p->mark[lit_index(dl[k])] == s) ++same;
                else if (p->mark[lit_index(-dl[k])] == s) {
                    ++opposite;
                    flip = dl[k];
                }
            }
            if (same + opposite != n || opposite > 1) {
                ++i;
                continue;
            }
            if (opposite == 0) {
                prep_remove_clause(p, d);
                ++p->stats.subsumed;
                ++i;
                continue;
            }
            // c resolved with d on `flip` gives d without it.
            prep_strengthen(p, d, flip);
            // The list lost d when it was the one walked; the slot then holds another clause.
            if (i < list.size() && list[i] == d) ++i;
        }
    }
}

}  // namespace

void subsume_queued(Prep* p) {
    size_t next = 0;
    while (next < p->subsumeQueue.size() && !p->unsat) {
        uint32_t c = p->subsumeQueue[next++];
        p->queued[c] = 0;
        if (p->dead[c] || p->size[c] > kSubsumerLimit) continue;
        if (out_of_effort(p)) break;
        subsume_from(p, c);
        if (p->unitsDone < p->units.size()) prep_propagate(p);
    }
    // What was not reached stays queued for the next round.
    p->subsumeQueue.erase(p->subsumeQueue.begin(), p->subsumeQueue.begin() + next);
}
