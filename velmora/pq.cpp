#include <cstdlib>

#include "alloc.h"
#include "heuristic.h"

// ---------------------------------------------------------------------------
// Buckets: a doubly linked list between the sentinels first and last.

static void BucketInit(PQBucket* b) {
    b->first = PQNode{0, nullptr, &b->last};
    b->last = PQNode{0, &b->first, nullptr};
}

static inline bool BucketEmpty(const PQBucket* b) { return b->first.next == &b->last; }

static inline void InsertFront(PQBucket* b, PQNode* node) {
    node->prev = &b->first;
    node->next = b->first.next;
    b->first.next->prev = node;
    b->first.next = node;
}

static inline void Unlink(PQNode* node) {
    node->prev->next = node->next;
    node->next->prev = node->prev;
}

// Moves every node of src, in order, behind the nodes of dst.
static void AppendBucket(PQBucket* dst, PQBucket* src) {
    if (BucketEmpty(src)) return;
    PQNode* h = src->first.next;
    PQNode* t = src->last.prev;
    PQNode* dstTail = dst->last.prev;
    dstTail->next = h;
    h->prev = dstTail;
    t->next = &dst->last;
    dst->last.prev = t;
    BucketInit(src);
}

// Values below 0 (possible with odd maxMinHeur values) and NaN go to bucket 0,
// values past the range to the top bucket, so every value has a bucket.
static inline int32_t BucketOf(const PQ* pq, double value) {
    double q = value / pq->qbWidth;
    if (!(q >= 1.0)) return 0;
    if (q >= double(pq->qsNum - 1)) return pq->qsNum - 1;
    return int32_t(q);
}

// The highest non-empty bucket at or below `from`, -1 when there is none.
static int32_t HighestNonEmpty(const PQ* pq, int32_t from) {
    while (from >= 0 && BucketEmpty(&pq->qbs[from])) from--;
    return from;
}

static inline void PQSetNewMaxQIfNeeded(PQ* pq) {
    if (!BucketEmpty(&pq->qbs[pq->maxQ])) return;
    pq->maxQ = HighestNonEmpty(pq, pq->maxQ - 1);
}

// ---------------------------------------------------------------------------

PQ* PQCreate(Cnf* cnf, uint16_t qsNum, double maxInterval, uint8_t ifGetFirst, LitsValFn val,
             VarsSignFn sign, CapHeurFn cap) {
    PQ* pq = static_cast<PQ*>(XCalloc(1, sizeof(PQ)));
    pq->qsNum = qsNum > 0 ? qsNum : 1; // the queue needs one bucket at least
    pq->maxInterval = maxInterval;
    pq->ifGetFirst = ifGetFirst;
    pq->qbWidth = maxInterval / pq->qsNum;
    pq->maxQ = -1;
    pq->qbs = static_cast<PQBucket*>(XMalloc(sizeof(PQBucket) * pq->qsNum));
    for (int32_t i = 0; i < pq->qsNum; i++) BucketInit(&pq->qbs[i]);

    for (int32_t v = 1; v <= int32_t(cnf->varsNum); v++) {
        cap(cnf, v, maxInterval);
        int32_t b = BucketOf(pq, val(cnf, v));
        PQNode* node = cnf->vars[v].pqNode;
        InsertFront(&pq->qbs[b], node);
        node->lit = v * sign(cnf, v);
        if (b > pq->maxQ) pq->maxQ = b;
    }
    return pq;
}

void PQDestroy(PQ* pq) {
    if (!pq) return;
    free(pq->qbs);
    free(pq);
}

int32_t PQRemMaxVar(Cnf* cnf, PQ* pq, LitsValFn val) {
    if (pq->maxQ < 0) return 0;
    PQBucket* b = &pq->qbs[pq->maxQ];
    PQNode* node = b->first.next;
    if (pq->ifGetFirst) {
        if ((cnf->flags & flagLittleRand) && node->next != &b->last && rand() >= 1073741823)
            node = node->next;
    } else {
        // Ties go to the node nearer the front.
        double best = val(cnf, node->lit);
        for (PQNode* n = node->next; n != &b->last; n = n->next) {
            double value = val(cnf, n->lit);
            if (value > best) {
                best = value;
                node = n;
            }
        }
    }
    Unlink(node);
    PQSetNewMaxQIfNeeded(pq);
    return node->lit;
}

void PQRemVar(Cnf* cnf, PQ* pq, int32_t lit) {
    Unlink(cnf->vars[LitVar(lit)].pqNode);
    PQSetNewMaxQIfNeeded(pq);
}

// Halves the value range at once: buckets 2k and 2k+1 become bucket k (the
// nodes of 2k+1 first), and one rise of heurEpoch halves every score lazily.
static void RescaleQueue(Cnf* cnf, PQ* pq) {
    for (int32_t k = 0; 2 * k < pq->qsNum; k++) {
        PQBucket merged;
        BucketInit(&merged);
        if (2 * k + 1 < pq->qsNum) AppendBucket(&merged, &pq->qbs[2 * k + 1]);
        AppendBucket(&merged, &pq->qbs[2 * k]);
        AppendBucket(&pq->qbs[k], &merged);
    }
    cnf->heurEpoch++;
    // The top merged bucket may be empty, and with an odd bucket count the
    // lone last bucket lands one above qsNum/2-1: look for the real maximum.
    pq->maxQ = HighestNonEmpty(pq, (pq->qsNum - 1) / 2);
}

void PQAddVar(Cnf* cnf, PQ* pq, int32_t lit, LitsValFn val, VarsSignFn sign) {
    int32_t v = LitVar(lit);
    PQNode* node = cnf->vars[v].pqNode;
    node->lit = v * sign(cnf, v);
    double value = val(cnf, v);
    if (value > pq->maxInterval) {
        RescaleQueue(cnf, pq);
        value = val(cnf, v);
    }
    int32_t b = BucketOf(pq, value);
    InsertFront(&pq->qbs[b], node);
    if (b > pq->maxQ) pq->maxQ = b;
}
