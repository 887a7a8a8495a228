// Scores and the bucketed priority queue on a small hand-made context.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "containers.h"
#include "heuristic.h"

namespace {

// A context with n variables, their queue nodes and scores; nothing else.
struct PQFixture {
    Cnf cnf{};
    std::vector<Var> vars;

    explicit PQFixture(int32_t n, double maxMinHeur = 0.5) : vars(size_t(n) + 1) {
        cnf.varsNum = uint32_t(n);
        cnf.vars = vars.data();
        cnf.maxMinHeur = maxMinHeur;
    }
    ~PQFixture() {
        PQDestroy(cnf.pq);
        FreeQueue(cnf.toBeImpliedQ);
    }
    void SetScores(int32_t v, double pos, double neg) {
        vars[v].heurPos = pos;
        vars[v].heurNeg = neg;
        vars[v].heurStamp = cnf.heurEpoch;
    }
    PQ* Create(uint16_t qsNum, double maxInterval, bool ifGetFirst) {
        cnf.pq = PQCreate(&cnf, qsNum, maxInterval, ifGetFirst, GetLitsVal, GetVarsSign,
                          ReduceInitHeurToMax);
        return cnf.pq;
    }
    // Variables of a bucket, front to back.
    std::vector<int32_t> Bucket(int32_t b) const {
        std::vector<int32_t> out;
        const PQBucket* bk = &cnf.pq->qbs[b];
        const PQNode* nodes = cnf.pq->nodes;
        for (int32_t n = nodes[bk->first].next; n != bk->last; n = nodes[n].next) out.push_back(nodes[n].lit);
        return out;
    }
    int32_t BucketOfVar(int32_t v) const {
        for (int32_t b = 0; b < cnf.pq->qsNum; b++)
            for (int32_t lit : Bucket(b))
                if (LitVar(lit) == v) return b;
        return -1;
    }
};

TEST(Heuristic, ValueAndSign) {
    struct Case {
        double pos, neg, w;
        bool lessSign;
        double value;
        int sign;
    };
    const Case cases[] = {
        {6.0, 2.0, 0.5, false, 8.0, 1},
        {6.0, 2.0, 1.0, false, 12.0, 1},
        {2.0, 6.0, 1.0, false, 12.0, -1},
        {6.0, 2.0, 0.5, true, 8.0, -1},
        {2.0, 6.0, 0.0, true, 4.0, 1},
        {3.0, 3.0, 0.5, false, 6.0, -1}, // equal scores: -1 in both modes
        {3.0, 3.0, 0.5, true, 6.0, -1},
        {0.0, 0.0, 0.5, false, 0.0, -1},
    };
    for (const Case& c : cases) {
        PQFixture f(1, c.w);
        if (c.lessSign) f.cnf.flags |= flagLessSign;
        f.SetScores(1, c.pos, c.neg);
        EXPECT_DOUBLE_EQ(GetLitsVal(&f.cnf, 1), c.value) << c.pos << " " << c.neg << " " << c.w;
        EXPECT_DOUBLE_EQ(GetLitsVal(&f.cnf, -1), c.value);
        EXPECT_EQ(GetVarsSign(&f.cnf, 1), c.sign) << c.pos << " " << c.neg << " " << c.lessSign;
    }
}

TEST(Heuristic, LazyHalving) {
    PQFixture f(3);
    f.SetScores(1, 8.0, 4.0);
    f.SetScores(2, 1024.0, 0.0);
    f.SetScores(3, 3.0, 1.0);
    f.cnf.heurEpoch += 2;
    // Not touched yet: the stored scores stay as they were.
    EXPECT_EQ(f.vars[1].heurPos, 8.0);
    EXPECT_DOUBLE_EQ(GetLitsVal(&f.cnf, 1), 3.0);
    EXPECT_EQ(f.vars[1].heurPos, 2.0);
    EXPECT_EQ(f.vars[1].heurStamp, f.cnf.heurEpoch);
    EXPECT_DOUBLE_EQ(GetLitsVal(&f.cnf, 1), 3.0) << "a second read must not halve again";
    // A bump first catches up, then adds.
    IncrHeur(&f.cnf, -3, 5);
    EXPECT_EQ(f.vars[3].heurPos, 0.75);
    EXPECT_EQ(f.vars[3].heurNeg, 5.25);
    // 30 halvings still divide; 31 or more give zero.
    f.cnf.heurEpoch += 28;
    EXPECT_DOUBLE_EQ(GetLitsVal(&f.cnf, 2), 1024.0 / double(1u << 30));
    f.SetScores(2, 1e12, 1e12);
    f.cnf.heurEpoch += 31;
    EXPECT_EQ(GetLitsVal(&f.cnf, 2), 0.0);
    EXPECT_EQ(f.vars[2].heurPos, 0.0);
}

TEST(PQ, CreatePlacesCapsAndSigns) {
    PQFixture f(6);
    f.SetScores(1, 0.0, 0.0);   // value 0     -> bucket 0
    f.SetScores(2, 0.5, 0.49);  // value 0.99  -> bucket 0
    f.SetScores(3, 0.5, 0.5);   // value 1.0   -> bucket 1
    f.SetScores(4, 10.0, 9.0);  // value 19.0  -> bucket 19
    f.SetScores(5, 50.0, 10.0); // value 60, capped to 20 -> bucket 19
    f.SetScores(6, 1.0, 4.0);   // value 5     -> bucket 5
    PQ* pq = f.Create(20, 20.0, true);
    EXPECT_EQ(pq->qsNum, 20);
    EXPECT_DOUBLE_EQ(pq->qbWidth, 1.0);
    EXPECT_EQ(pq->maxQ, 19);
    // Front insertion: a bucket starts in decreasing variable order, each lit signed.
    EXPECT_EQ(f.Bucket(0), (std::vector<int32_t>{2, -1}));
    EXPECT_EQ(f.Bucket(1), (std::vector<int32_t>{-3}));
    EXPECT_EQ(f.Bucket(19), (std::vector<int32_t>{5, 4}));
    EXPECT_EQ(f.Bucket(5), (std::vector<int32_t>{-6}));
    EXPECT_NEAR(f.vars[5].heurPos, 50.0 / 3.0, 1e-12);
    EXPECT_NEAR(f.vars[5].heurNeg, 10.0 / 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(GetLitsVal(&f.cnf, 5), 20.0);
    EXPECT_EQ(f.vars[4].heurPos, 10.0) << "a value within range is not capped";
}

TEST(PQ, RemoveMaxInBothModes) {
    PQFixture f(4);
    f.SetScores(1, 2.0, 1.0); // 3.0
    f.SetScores(2, 1.0, 2.0); // 3.0
    f.SetScores(3, 3.5, 0.0); // 3.5
    f.SetScores(4, 0.0, 0.0); // 0
    PQ* pq = f.Create(10, 40.0, true); // width 4: 1, 2, 3 in bucket 0 with 4... all in 0
    EXPECT_EQ(f.Bucket(0), (std::vector<int32_t>{-4, 3, -2, 1}));
    // First-node mode takes the front node.
    EXPECT_EQ(PQRemMaxVar(&f.cnf, pq, GetLitsVal), -4);
    // Highest-value mode searches the bucket; ties go to the front.
    pq->ifGetFirst = 0;
    EXPECT_EQ(PQRemMaxVar(&f.cnf, pq, GetLitsVal), 3);
    EXPECT_EQ(PQRemMaxVar(&f.cnf, pq, GetLitsVal), -2);
    EXPECT_EQ(PQRemMaxVar(&f.cnf, pq, GetLitsVal), 1);
    EXPECT_EQ(pq->maxQ, -1);
    // Empty: 0, nothing changes.
    EXPECT_EQ(PQRemMaxVar(&f.cnf, pq, GetLitsVal), 0);
    EXPECT_EQ(pq->maxQ, -1);
}

TEST(PQ, MaxQFollowsRemovals) {
    PQFixture f(4);
    f.SetScores(1, 1.0, 0.0);   // bucket 1
    f.SetScores(2, 6.0, 0.0);   // bucket 6
    f.SetScores(3, 6.5, 0.0);   // bucket 6
    f.SetScores(4, 13.0, 0.0);  // bucket 13
    PQ* pq = f.Create(20, 20.0, true);
    EXPECT_EQ(pq->maxQ, 13);
    PQRemVar(&f.cnf, pq, 4);
    EXPECT_EQ(pq->maxQ, 6);
    PQRemVar(&f.cnf, pq, -2); // either sign names the variable
    EXPECT_EQ(pq->maxQ, 6);
    PQRemVar(&f.cnf, pq, 1); // below maxQ: no change
    EXPECT_EQ(pq->maxQ, 6);
    PQRemVar(&f.cnf, pq, 3);
    EXPECT_EQ(pq->maxQ, -1);
    // Putting back raises maxQ to the bucket of the value, with a fresh sign.
    f.vars[2].heurNeg = 7.0;
    PQAddVar(&f.cnf, pq, 2, GetLitsVal, GetVarsSign);
    EXPECT_EQ(pq->maxQ, 13);
    EXPECT_EQ(f.Bucket(13), (std::vector<int32_t>{-2}));
}

TEST(PQ, AddAtTheEdgeOfTheRange) {
    PQFixture f(2);
    f.SetScores(1, 12.0, 8.0); // exactly maxInterval after the cap
    f.SetScores(2, 1.0, 0.0);
    PQ* pq = f.Create(20, 20.0, true);
    PQRemVar(&f.cnf, pq, 1);
    PQAddVar(&f.cnf, pq, 1, GetLitsVal, GetVarsSign);
    EXPECT_EQ(f.cnf.heurEpoch, 0u) << "a value of exactly maxInterval does not rescale";
    EXPECT_EQ(f.BucketOfVar(1), 19);

    PQRemVar(&f.cnf, pq, 1);
    IncrHeur(&f.cnf, 1, 1); // value 21
    PQAddVar(&f.cnf, pq, 1, GetLitsVal, GetVarsSign);
    EXPECT_EQ(f.cnf.heurEpoch, 1u);
    EXPECT_EQ(f.BucketOfVar(1), 10);            // 21 halved is 10.5
    EXPECT_EQ(f.BucketOfVar(2), 0);             // bucket 1 merged into bucket 0
    EXPECT_DOUBLE_EQ(GetLitsVal(&f.cnf, 2), 0.5); // and halved lazily
    EXPECT_EQ(pq->maxQ, 10);
}

// Merging keeps each group's order, the upper bucket first.
TEST(PQ, RescaleMergesPairwise) {
    PQFixture f(7);
    f.SetScores(1, 0.5, 0.0); // bucket 0
    f.SetScores(2, 0.6, 0.0); // bucket 0
    f.SetScores(3, 1.5, 0.0); // bucket 1
    f.SetScores(4, 2.5, 0.0); // bucket 2
    f.SetScores(5, 3.5, 0.0); // bucket 3
    f.SetScores(6, 3.6, 0.0); // bucket 3
    f.SetScores(7, 0.0, 0.0);
    PQ* pq = f.Create(20, 20.0, true);
    PQRemVar(&f.cnf, pq, 7);
    f.SetScores(7, 30.0, 0.0);
    PQAddVar(&f.cnf, pq, 7, GetLitsVal, GetVarsSign);
    EXPECT_EQ(f.Bucket(0), (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(f.Bucket(1), (std::vector<int32_t>{6, 5, 4}));
    for (int32_t b = 2; b < 20; b++)
        if (b != 15) {
            EXPECT_TRUE(f.Bucket(b).empty()) << b;
        }
    EXPECT_EQ(f.Bucket(15), (std::vector<int32_t>{7}));
    EXPECT_EQ(pq->maxQ, 15);
}

// Whatever the options, every variable put in comes out exactly once and the
// empty queue answers 0: no value may lose a node or hand out a sentinel.
TEST(PQ, OddOptionValuesKeepEveryVariable) {
    struct Case {
        uint16_t qsNum;
        double maxInterval;
        double maxMinHeur;
    };
    const Case cases[] = {
        {0, 20.0, 0.5}, {1, 20.0, 0.5}, {5, 10.0, 0.5},   {7, 3.0, 0.5},
        {20, 0.0, 0.5}, {20, -1.0, 0.5}, {20, NAN, 0.5}, {20, 20.0, -1.0},
        {65535, 20.0, 0.5},
    };
    for (const Case& c : cases) {
        const int32_t n = 8;
        PQFixture f(n, c.maxMinHeur);
        for (int32_t v = 1; v <= n; v++) f.SetScores(v, v * 3.0, (n - v) * 1.0);
        PQ* pq = f.Create(c.qsNum, c.maxInterval, true);
        for (int round = 0; round < 3; round++) {
            std::vector<int> seen(n + 1, 0);
            for (int32_t i = 0; i < n; i++) {
                int32_t lit = PQRemMaxVar(&f.cnf, pq, GetLitsVal);
                ASSERT_NE(lit, 0) << "qsNum " << c.qsNum << " maxInterval " << c.maxInterval;
                ASSERT_LE(LitVar(lit), n);
                seen[LitVar(lit)]++;
            }
            EXPECT_EQ(PQRemMaxVar(&f.cnf, pq, GetLitsVal), 0);
            for (int32_t v = 1; v <= n; v++) EXPECT_EQ(seen[v], 1) << v;
            // Put them back with growing scores, so values pass the range.
            for (int32_t v = 1; v <= n; v++) {
                IncrHeur(&f.cnf, v, 7 * v);
                PQAddVar(&f.cnf, pq, v, GetLitsVal, GetVarsSign);
            }
            pq->ifGetFirst = !pq->ifGetFirst;
        }
    }
}

TEST(PQ, LittleRandomnessTakesFirstOrSecond) {
    bool tookSecond = false, tookFirst = false;
    for (unsigned seed = 1; seed <= 40; seed++) {
        PQFixture g(2);
        g.cnf.flags |= flagLittleRand;
        PQ* pq = g.Create(20, 20.0, true); // both in bucket 0: front is -2, then -1
        srand(seed);
        bool second = rand() >= 1073741823;
        srand(seed);
        EXPECT_EQ(PQRemMaxVar(&g.cnf, pq, GetLitsVal), second ? -1 : -2);
        (second ? tookSecond : tookFirst) = true;
        // A single node in the bucket is taken without a draw.
        EXPECT_EQ(PQRemMaxVar(&g.cnf, pq, GetLitsVal), second ? -2 : -1);
    }
    EXPECT_TRUE(tookFirst && tookSecond);
}

TEST(Heuristic, DecisionRequest) {
    PQFixture f(1);
    f.Create(20, 20.0, true);
    f.cnf.toBeImpliedQ = CreateQueue(2);
    f.cnf.restartState = 1;
    GetFreeLit(&f.cnf);
    EXPECT_EQ(f.cnf.restartState, 3);
    EXPECT_EQ(f.cnf.pq->ifGetFirst, 0);
    EXPECT_EQ(f.cnf.ifPrepushNow, 0);
    EXPECT_EQ(Dequeue(f.cnf.toBeImpliedQ), kDecisionMarker);
    EXPECT_TRUE(IsQEmpty(f.cnf.toBeImpliedQ));

    f.cnf.restartState = 1; // ifGetFirst is clear now
    f.cnf.flags |= flagPrepush;
    GetFreeLit(&f.cnf);
    EXPECT_EQ(f.cnf.restartState, 2);
    EXPECT_EQ(f.cnf.ifPrepushNow, 1);
    GetFreeLit(&f.cnf); // not right after a restart: state unchanged
    EXPECT_EQ(f.cnf.restartState, 2);
    EXPECT_EQ(Dequeue(f.cnf.toBeImpliedQ), kDecisionMarker);
    EXPECT_EQ(Dequeue(f.cnf.toBeImpliedQ), kDecisionMarker);
}

} // namespace
