// Decision heuristic: literal scores with lazy halving and the bucketed
// priority queue of unassigned variables.
#pragma once

#include "cnf.h"

using LitsValFn = double (*)(Cnf *cnf, int32_t lit);
using VarsSignFn = int (*)(Cnf *cnf, int32_t lit);
using CapHeurFn = void (*)(Cnf *cnf, int32_t var, double maxInterval);

// Scores. Every rise of heurEpoch halves all scores; a variable catches up
// here, the next time its scores are read or bumped.
inline void CatchUpHeur(const Cnf *cnf, Var *v) {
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
// The variable's value, 2(w max + (1-w) min) of its two scores with w
// maxMinHeur, after bringing them up to date. Inline, as the queue reads a
// value and a sign on every unassignment.
inline double GetLitsVal(Cnf *cnf, int32_t lit) {
    Var *v = &cnf->vars[LitVar(lit)];
    CatchUpHeur(cnf, v);
    const double w = cnf->maxMinHeur;
    const double mx = v->heurPos > v->heurNeg ? v->heurPos : v->heurNeg;
    const double mn = v->heurPos > v->heurNeg ? v->heurNeg : v->heurPos;
    return 2.0 * (w * mx + (1.0 - w) * mn);
}
// The preferred sign, +1 or -1: the larger score's (the smaller's with
// ifLessSign). Reads the stored scores as they are; a pending halving keeps
// their order.
inline int GetVarsSign(Cnf *cnf, int32_t lit) {
    const Var *v = &cnf->vars[LitVar(lit)];
    if (cnf->flags & flagLessSign) return v->heurPos < v->heurNeg ? 1 : -1;
    return v->heurPos > v->heurNeg ? 1 : -1;
}
// Adds amount to the score of lit, after bringing the scores up to date.
void IncrHeur(Cnf *cnf, int32_t lit, int32_t amount);
// Scales var's two scores down so that its value is at most maxInterval.
void ReduceInitHeurToMax(Cnf *cnf, int32_t var, double maxInterval);

// Priority queue. Creates it with every variable filed by its value (capped
// by cap) and sign; qsNum 0 still gets one bucket. PQDestroy frees it.
PQ *PQCreate(Cnf *cnf, uint16_t qsNum, double maxInterval, uint8_t ifGetFirst, LitsValFn val,
             VarsSignFn sign, CapHeurFn cap);
void PQDestroy(PQ *pq);
// Takes the decision variable out of the top bucket (its first node with
// ifGetFirst, else the best) and returns its node's literal; 0 when empty.
int32_t PQRemMaxVar(Cnf *cnf, PQ *pq, LitsValFn val);
// Takes lit's variable out of the queue; expects it in the queue.
void PQRemVar(Cnf *cnf, PQ *pq, int32_t lit);
// Files var under value, rescaling the queue first when the value is past
// its range: the out-of-line half of PQAddVar.
void PQInsertVar(Cnf *cnf, PQ *pq, int32_t var, double value, LitsValFn val);
// Inline, so that the scoring functions named at the call are inlined too.
// Puts lit's variable back with a fresh sign and bucket; expects it out of the queue.
inline void PQAddVar(Cnf *cnf, PQ *pq, int32_t lit, LitsValFn val, VarsSignFn sign) {
    const int32_t v = LitVar(lit);
    pq->nodes[v].lit = v * sign(cnf, v);
    PQInsertVar(cnf, pq, v, val(cnf, v), val);
}

// Queues a decision request (the stack takes the variable from the queue)
// and switches prepush mode on with ifPrepush; ends the queue's after-restart
// mode by setting restartState.
void GetFreeLit(Cnf *cnf);
