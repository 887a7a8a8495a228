// The driver: rounds of subsumption, equivalences and elimination, each
// under a step budget proportional to the formula's size.
#include <chrono>

#include "simplify.h"

namespace {

constexpr int kMaxRounds = 6;
constexpr int kMaxMergeRounds = 20; // congruence and substitution in turn, per round
// Sums are few but large (up to 2^13 clauses each): their phase may take more steps.
constexpr int64_t kXorBudgetFactor = 4;
constexpr int64_t kStepsPerLiteral = 10; // budget of one phase, per literal of the input
constexpr int64_t kMinSteps = 2000000;

double now_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void start_phase(Prep* p, int64_t budget) {
    p->steps = 0;
    p->nextClockCheck = 0;
    p->stepLimit = p->stats.timeHit ? 0 : budget;
}

}  // namespace

void simplify(Prep* p, double timeLimit) {
    p->deadline = now_seconds() + timeLimit;
    int64_t budget = kMinSteps + kStepsPerLiteral * static_cast<int64_t>(p->lits.size());
    if (!prep_propagate(p)) return;
    if (p->subsumeQueue.empty()) {
        // Every clause is a subsumer candidate once.
        for (uint32_t c = 0; c < p->start.size(); ++c)
            if (!p->dead[c]) {
                p->queued[c] = 1;
                p->subsumeQueue.push_back(c);
            }
    }
    for (int round = 0; round < kMaxRounds && !p->unsat && !p->stats.timeHit; ++round) {
        ++p->stats.rounds;
        start_phase(p, budget);
        subsume_queued(p);
        if (p->unsat) break;
        // Merged gate outputs can make the gates that read them congruent.
        // Without congruent gates, substitution runs once, as it did before
        // they were looked for (a second pass changed the factoring files'
        // elimination, and crandelvox's times on them, by luck).
        bool substituted = false;
        for (int merge = 0; merge < kMaxMergeRounds && !p->unsat; ++merge) {
            start_phase(p, budget);
            bool merged = merge_congruent_gates(p);
            if (p->unsat) break;
            start_phase(p, budget);
            if (!substitute_equivalences(p)) break;
            substituted = true;
            if (!merged) break;
        }
        if (p->unsat) break;
        start_phase(p, kXorBudgetFactor * budget);
        // Sums first, smallest first: bounded elimination would sum XOR
        // constraints too, in an order that makes the later sums larger.
        bool eliminated = eliminate_xor_variables(p);
        if (p->unsat) break;
        start_phase(p, budget);
        eliminated |= eliminate_variables(p);
        if (!substituted && !eliminated) break;
    }
    if (!p->unsat && !p->stats.timeHit) {
        start_phase(p, budget);
        subsume_queued(p);
    }
    prep_propagate(p);
}
