/*
 * Loads the formula, simplifies it, flushes the buffered proof and builds the map, then rewrites
 * the kept clauses in the output numbering.
 */
#include "run.h"

#include "simplify.h"

void satprep_run(CnfFormula f, double timeLimit, bool binaryProof, PrepRun* r) {
    Prep p;
    p.proof.sink = &r->proof;
    p.proof.binary = binaryProof;
    prep_load(&p, std::move(f));
    simplify(&p, timeLimit);
    proof_flush(&p);
    build_map(p, &r->map);
    r->stats = p.stats;
    r->verdict = p.unsat ? Verdict::Unsat : p.liveClauses == 0 ? Verdict::Sat : Verdict::Unknown;
    r->output = CnfFormula{};
    r->output.varsNum = r->map.outputVars;
    std::vector<int> outputOf(r->map.inputVars + 1, 0);
    for (int i = 1; i <= r->map.outputVars; ++i) outputOf[r->map.inputOf[i]] = i;
    // A 0 ends a clause and records its end offset. With inputOf[1] = 3 and inputOf[2] = 5, 3 -5 0
    // becomes 1 -2.
    for (int l : r->map.kept) {
        if (l == 0) r->output.clauseStart.push_back(static_cast<uint32_t>(r->output.lits.size()));
        else r->output.lits.push_back(l > 0 ? outputOf[l] : -outputOf[-l]);
    }
    r->output.declaredClauses = clause_count(r->output);
}
