// Decision heuristic: literal scores with lazy halving and the bucketed
// priority queue of unassigned variables.
#pragma once

#include "cnf.h"

using LitsValFn = double (*)(Cnf *cnf, int32_t lit);
using VarsSignFn = int (*)(Cnf *cnf, int32_t lit);
using CapHeurFn = void (*)(Cnf *cnf, int32_t var, double maxInterval);

// Scores.
double GetLitsVal(Cnf *cnf, int32_t lit);
int GetVarsSign(Cnf *cnf, int32_t lit);
void IncrHeur(Cnf *cnf, int32_t lit, int32_t amount);
void ReduceInitHeurToMax(Cnf *cnf, int32_t var, double maxInterval);

// Priority queue. qsNum 0 still gets one bucket.
PQ *PQCreate(Cnf *cnf, uint16_t qsNum, double maxInterval, uint8_t ifGetFirst, LitsValFn val,
             VarsSignFn sign, CapHeurFn cap);
void PQDestroy(PQ *pq);
int32_t PQRemMaxVar(Cnf *cnf, PQ *pq, LitsValFn val);
void PQRemVar(Cnf *cnf, PQ *pq, int32_t lit);
void PQAddVar(Cnf *cnf, PQ *pq, int32_t lit, LitsValFn val, VarsSignFn sign);

// Queues a decision request; the stack takes the variable from the queue.
void GetFreeLit(Cnf *cnf);
