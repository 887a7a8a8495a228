#include "heuristic.h"

#include "containers.h"

// Every rise of heurEpoch halves all scores; a variable catches up here, the
// next time its scores are read or bumped.
static inline void CatchUpHeur(const Cnf *cnf, Var *v) {
    uint32_t d = cnf->heurEpoch - v->heurStamp;
    if (d == 0) return;
    if (d <= 30) {
        double f = 1.0 / double(1u << d);
        v->heurPos *= f;
        v->heurNeg *= f;
    } else {
        v->heurPos = 0.0;
        v->heurNeg = 0.0;
    }
    v->heurStamp = cnf->heurEpoch;
}

static inline double ValueOf(const Cnf *cnf, const Var *v) {
    double w = cnf->maxMinHeur;
    double mx = v->heurPos > v->heurNeg ? v->heurPos : v->heurNeg;
    double mn = v->heurPos > v->heurNeg ? v->heurNeg : v->heurPos;
    return 2.0 * (w * mx + (1.0 - w) * mn);
}

double GetLitsVal(Cnf *cnf, int32_t lit) {
    Var *v = &cnf->vars[LitVar(lit)];
    CatchUpHeur(cnf, v);
    return ValueOf(cnf, v);
}

// Reads the stored scores as they are; a pending halving keeps their order.
int GetVarsSign(Cnf *cnf, int32_t lit) {
    const Var *v = &cnf->vars[LitVar(lit)];
    if (cnf->flags & flagLessSign) return v->heurPos < v->heurNeg ? 1 : -1;
    return v->heurPos > v->heurNeg ? 1 : -1;
}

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
    if (cnf->restartState == 1) {
        cnf->restartState = cnf->pq->ifGetFirst ? 3 : 2;
        cnf->pq->ifGetFirst = 0;
    }
    Enqueue(cnf->toBeImpliedQ, kDecisionMarker);
    if (cnf->flags & flagPrepush) cnf->ifPrepushNow = 1;
}
