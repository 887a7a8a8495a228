#include <climits>
#include <cstdlib>

#include "alloc.h"
#include "heuristic.h"

// With ifLittleRand the first node gives way to the second when rand() is at
// least this: about one time in two.
constexpr int kRandHalf = 1073741823;

// ---------------------------------------------------------------------------
// Buckets: a doubly linked list between the sentinels first and last.

static void BucketInit(PQ *pq, const PQBucket *b) {
    pq->nodes[b->first] = PQNode{0, 0, b->last};
    pq->nodes[b->last] = PQNode{0, b->first, 0};
}

static inline bool BucketEmpty(const PQ *pq, const PQBucket *b) {
    return pq->nodes[b->first].next == b->last;
}

static inline void InsertFront(PQ *pq, const PQBucket *b, int32_t id) {
    PQNode *nodes = pq->nodes;
    PQNode *first = &nodes[b->first];
    nodes[id].prev = b->first;
    nodes[id].next = first->next;
    nodes[first->next].prev = id;
    first->next = id;
}

static inline void Unlink(PQ *pq, int32_t id) {
    PQNode *nodes = pq->nodes;
    nodes[nodes[id].prev].next = nodes[id].next;
    nodes[nodes[id].next].prev = nodes[id].prev;
}

// Moves every node of src, in order, behind the nodes of dst.
static void AppendBucket(PQ *pq, const PQBucket *dst, const PQBucket *src) {
    if (BucketEmpty(pq, src)) return;
    PQNode *nodes = pq->nodes;
    int32_t h = nodes[src->first].next;
    int32_t t = nodes[src->last].prev;
    int32_t dstTail = nodes[dst->last].prev;
    nodes[dstTail].next = h;
    nodes[h].prev = dstTail;
    nodes[t].next = dst->last;
    nodes[dst->last].prev = t;
    BucketInit(pq, src);
}

// Values below 0 (possible with odd maxMinHeur values) and NaN go to bucket 0,
// values past the range to the top bucket, so every value has a bucket.
static inline int32_t BucketOf(const PQ *pq, double value) {
    double q = value / pq->qbWidth;
    if (!(q >= 1.0)) return 0;
    if (q >= double(pq->qsNum - 1)) return pq->qsNum - 1;
    return int32_t(q);
}

// The highest non-empty bucket at or below `from`, -1 when there is none.
static int32_t HighestNonEmpty(const PQ *pq, int32_t from) {
    while (from >= 0 && BucketEmpty(pq, &pq->qbs[from]))
        from--;
    return from;
}

static inline void PQSetNewMaxQIfNeeded(PQ *pq) {
    if (!BucketEmpty(pq, &pq->qbs[pq->maxQ])) return;
    pq->maxQ = HighestNonEmpty(pq, pq->maxQ - 1);
}

// ---------------------------------------------------------------------------

PQ *PQCreate(Cnf *cnf, uint16_t qsNum, double maxInterval, uint8_t ifGetFirst, LitsValFn val,
             VarsSignFn sign, CapHeurFn cap) {
    PQ *pq = static_cast<PQ *>(XCalloc(1, sizeof(PQ)));
    pq->qsNum = qsNum > 0 ? qsNum : 1; // the queue needs one bucket at least
    pq->maxInterval = maxInterval;
    pq->ifGetFirst = ifGetFirst;
    pq->qbWidth = maxInterval / pq->qsNum;
    pq->maxQ = -1;
    // Nodes: 0 unused, the variables', then two sentinels per bucket and two
    // spare. Their indexes are 32-bit; a variable count too close to 2^31 for
    // them could not be held in memory anyway.
    const size_t nodesNum = size_t(cnf->varsNum) + 3 + 2 * size_t(pq->qsNum);
    if (nodesNum > size_t(INT32_MAX)) OutOfMemory();
    const int32_t varsNum = int32_t(cnf->varsNum);
    auto sentinels = [varsNum](int32_t i) {
        return PQBucket{varsNum + 1 + 2 * i, varsNum + 2 + 2 * i};
    };
    pq->nodes = static_cast<PQNode *>(XCalloc(nodesNum, sizeof(PQNode)));
    pq->qbs = static_cast<PQBucket *>(XMalloc(sizeof(PQBucket) * pq->qsNum));
    for (int32_t i = 0; i < pq->qsNum; i++) {
        pq->qbs[i] = sentinels(i);
        BucketInit(pq, &pq->qbs[i]);
    }
    pq->spare = sentinels(pq->qsNum);

    for (int32_t v = 1; v <= varsNum; v++) {
        cap(cnf, v, maxInterval);
        int32_t b = BucketOf(pq, val(cnf, v));
        InsertFront(pq, &pq->qbs[b], v);
        pq->nodes[v].lit = v * sign(cnf, v);
        if (b > pq->maxQ) pq->maxQ = b;
    }
    return pq;
}

void PQDestroy(PQ *pq) {
    if (!pq) return;
    free(pq->qbs);
    free(pq->nodes);
    free(pq);
}

int32_t PQRemMaxVar(Cnf *cnf, PQ *pq, LitsValFn val) {
    if (pq->maxQ < 0) return 0;
    const PQBucket *b = &pq->qbs[pq->maxQ];
    const PQNode *nodes = pq->nodes;
    assert(pq->maxQ < int32_t(pq->qsNum ? pq->qsNum : 1));
    assert(nodes[b->first].next != b->last); // maxQ names a non-empty bucket
    int32_t node = nodes[b->first].next;
    if (pq->ifGetFirst) {
        if ((cnf->flags & flagLittleRand) && nodes[node].next != b->last && rand() >= kRandHalf)
            node = nodes[node].next;
    } else {
        // Ties go to the node nearer the front.
        double best = val(cnf, nodes[node].lit);
        for (int32_t n = nodes[node].next; n != b->last; n = nodes[n].next) {
            double value = val(cnf, nodes[n].lit);
            if (value > best) {
                best = value;
                node = n;
            }
        }
    }
    Unlink(pq, node);
    PQSetNewMaxQIfNeeded(pq);
    return nodes[node].lit;
}

void PQRemVar(Cnf *, PQ *pq, int32_t lit) {
    Unlink(pq, LitVar(lit));
    PQSetNewMaxQIfNeeded(pq);
}

// Halves the value range at once: buckets 2k and 2k+1 become bucket k (the
// nodes of 2k+1 first), and one rise of heurEpoch halves every score lazily.
static void RescaleQueue(Cnf *cnf, PQ *pq) {
    const PQBucket *merged = &pq->spare;
    for (int32_t k = 0; 2 * k < pq->qsNum; k++) {
        BucketInit(pq, merged);
        if (2 * k + 1 < pq->qsNum) AppendBucket(pq, merged, &pq->qbs[2 * k + 1]);
        AppendBucket(pq, merged, &pq->qbs[2 * k]);
        AppendBucket(pq, &pq->qbs[k], merged);
    }
    cnf->heurEpoch++;
    // The top merged bucket may be empty, and with an odd bucket count the
    // lone last bucket lands one above qsNum/2-1: look for the real maximum.
    pq->maxQ = HighestNonEmpty(pq, (pq->qsNum - 1) / 2);
}

void PQInsertVar(Cnf *cnf, PQ *pq, int32_t v, double value, LitsValFn val) {
    if (value > pq->maxInterval) {
        RescaleQueue(cnf, pq);
        value = val(cnf, v);
    }
    int32_t b = BucketOf(pq, value);
    InsertFront(pq, &pq->qbs[b], v);
    if (b > pq->maxQ) pq->maxQ = b;
}
