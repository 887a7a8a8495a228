#include "heuristic.h"

#include "containers.h"

void IncrHeur(Cnf *cnf, int32_t lit, int32_t amount) {
    Var *v = &cnf->vars[LitVar(lit)];
    CatchUpHeur(cnf, v);
    if (lit > 0)
        v->heurPos += amount;
    else
        v->heurNeg += amount;
}

void ReduceInitHeurToMax(Cnf *cnf, int32_t var, double maxInterval) {
    Var *v = &cnf->vars[var];
    double value = GetLitsVal(cnf, var);
    if (value > maxInterval) {
        double f = maxInterval / value;
        v->heurPos *= f;
        v->heurNeg *= f;
    }
}

// After a restart the first decisions take the best variable of the top
// bucket, not its first one, until the next conflict switches back.
void GetFreeLit(Cnf *cnf) {
    if (cnf->restartState == restartJustDone) {
        cnf->restartState = cnf->pq->ifGetFirst ? restartGetFirstOff : restartDecided;
        cnf->pq->ifGetFirst = 0;
    }
    Enqueue(cnf->toBeImpliedQ, kDecisionMarker);
    if (cnf->flags & flagPrepush) cnf->ifPrepushNow = 1;
}
