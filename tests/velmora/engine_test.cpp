// The search engine's routines on small hand-made states: the cases where a
// slip shows as a wrong assignment, a corrupted list or a stray access.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ais.h"
#include "build.h"
#include "imply.h"
#include "ivs.h"
#include "params.h"
#include "reader.h"
#include "record.h"
#include "restart.h"
#include "search.h"
#include "watch.h"

namespace {

// Head cell of the front entry of lit's watch list, NULL when it is empty.
CCBox *WListFront(Cnf *cnf, int32_t lit) {
    const WList *w = WListOf(cnf, lit);
    const Watch *arr = WatchesOf(cnf, w);
    for (uint32_t i = w->size; i-- > 0;)
        if (arr[i].head) return CellOfHandle(cnf, arr[i].head);
    return nullptr;
}

using Clauses = std::vector<std::vector<int32_t>>;

// A context built from the clauses as the reader would hand them over.
class Engine : public ::testing::Test {
  protected:
    Cnf *cnf = nullptr;

    void Build(int32_t varsNum, const Clauses &clauses, Params *params = nullptr) {
        std::vector<int32_t> lits;
        size_t pool = 0;
        for (const auto &c : clauses) {
            lits.insert(lits.end(), c.begin(), c.end());
            lits.push_back(0);
            if (c.size() >= 2) pool += InputClauseBlockSize(uint32_t(c.size()));
        }
        ClsList list{};
        // The build releases the literals, as it does the reader's.
        list.lits = static_cast<int32_t *>(malloc(lits.size() * sizeof(int32_t)));
        std::copy(lits.begin(), lits.end(), list.lits);
        list.litsLen = lits.size();
        list.varsNum = varsNum;
        // Every variable gets its records: the tests add clauses by hand.
        list.maxVar = varsNum;
        list.clsNum = uint32_t(clauses.size());
        list.poolSize = pool;
        Params defaults;
        SetDefaultParams(&defaults);
        ifUnsAftBuildCnf = 0;
        cnf = BuildClausesNoTcl(&list, params ? params : &defaults);
        ASSERT_NE(cnf, nullptr);
    }
    void TearDown() override { FreeCnf(cnf); }

    Var *V(int32_t lit) { return VarOf(cnf, lit); }
    // Queues lit as a first-branch decision and propagates.
    CCBox *Decide(int32_t lit) {
        PrepVarToImpl(cnf, lit, nullptr, lit > 0 ? 0x15 : 0x19, NextDecLayer(cnf));
        return Imply(cnf);
    }
    bool IsTrue(int32_t lit) {
        Var *v = V(lit);
        return IvsEntryOf(cnf, v) && IvsEntryOf(cnf, v)->lit == lit;
    }
};

TEST_F(Engine, UnitClausesDecideContradiction) {
    Build(4, {{3}, {3}});
    EXPECT_EQ(ifUnsAftBuildCnf, 0);
    EXPECT_EQ(cnf->vars[cnf->aisHead].aisNode.lit, 3);
    FreeCnf(cnf);
    Build(4, {{3}, {1, 2}, {-3}});
    EXPECT_EQ(ifUnsAftBuildCnf, 1);
    FreeCnf(cnf);
    Build(4, {{1, 2}, {}});
    EXPECT_EQ(ifUnsAftBuildCnf, 1);
    FreeCnf(cnf);
    // Units between longer clauses enter the set in file order (newest at
    // the head), and the longer clauses are all watched.
    Build(5, {{1, 2, 3}, {-4}, {2, 5}, {1}, {3, -5, 2, 1}, {-2}});
    EXPECT_EQ(ifUnsAftBuildCnf, 0);
    std::vector<int32_t> set;
    for (int32_t x = cnf->aisHead; x; x = cnf->vars[x].aisNode.older)
        set.push_back(cnf->vars[x].aisNode.lit);
    EXPECT_EQ(set, (std::vector<int32_t>{-2, 1, -4}));
    EXPECT_EQ(cnf->vars[cnf->aisNext].aisNode.lit, -4);
    EXPECT_NE(WListFront(cnf, 2), nullptr); // last two cells of {1, 2, 3}...
    EXPECT_NE(WListFront(cnf, 3), nullptr);
    EXPECT_NE(WListFront(cnf, 5), nullptr); // ...of {2, 5}...
    EXPECT_NE(WListFront(cnf, 1), nullptr); // ...and of {3, -5, 2, 1}
}

TEST_F(Engine, InitialScoresCountLongClausesOnly) {
    Build(2, {{1, 2}, {1, -2}, {1}});
    EXPECT_DOUBLE_EQ(V(1)->heurPos, 2.0);
    EXPECT_DOUBLE_EQ(V(1)->heurNeg, 0.0);
    EXPECT_DOUBLE_EQ(V(2)->heurPos, 1.0);
    EXPECT_DOUBLE_EQ(V(2)->heurNeg, 1.0);
    // Watch lists start with the clause read last: (1, -2) is watched on 1
    // and -2, its last cell is the head.
    CCBox *front = WListFront(cnf, 1);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->lit, -2);
    EXPECT_EQ(FirstCell(front)[0].lit, 1);
    EXPECT_EQ(FirstCell(front)[1].lit, -2);
    EXPECT_EQ(WListFront(cnf, -2), front);
}

TEST_F(Engine, TeardownWithoutContextDoesNothing) {
    FreeCnf(nullptr);
}

TEST_F(Engine, TwoLiteralClauseImpliesAtOnce) {
    Build(3, {{1, 2}});
    EXPECT_EQ(Decide(-1), nullptr);
    EXPECT_TRUE(IsTrue(2));
    EXPECT_EQ(ReasonOf(cnf, V(2))->lit, 2);
    EXPECT_EQ(V(2)->stat & statImplied, statImplied);
    EXPECT_EQ(V(2)->lvl, 1);
}

TEST_F(Engine, ConflictLeavesEveryQueuedLiteralOnTheStack) {
    // -1 makes 2, -2 and 4 unit; the conflict comes before 4 is pushed.
    Build(4, {{1, 2}, {1, -2}, {1, 4}});
    CCBox *conflict = Decide(-1);
    ASSERT_NE(conflict, nullptr);
    EXPECT_TRUE(IsQEmpty(cnf->toBeImpliedQ));
    EXPECT_TRUE(IsTrue(4));
    EXPECT_TRUE(IvsEntryOf(cnf, V(2)) != nullptr);
    // Every literal of the falsified clause is false.
    CCBox *first = FirstCell(conflict);
    for (uint32_t i = 0; i < HeaderOf(conflict)->len; ++i)
        EXPECT_TRUE(IsTrue(-first[i].lit)) << first[i].lit;
}

TEST_F(Engine, OppositeValueForAssignedVariableIsAContradiction) {
    Build(3, {{1, 2, 3}});
    EXPECT_EQ(Decide(2), nullptr);
    PrepVarToImpl(cnf, -2, nullptr, 0x49, NextDecLayer(cnf));
    EXPECT_EQ(Imply(cnf), &cnf->contrLitConf);
    EXPECT_EQ(cnf->confVar, 2);
    // The same value again changes nothing.
    PrepVarToImpl(cnf, 2, nullptr, 0x45, NextDecLayer(cnf));
    EXPECT_EQ(Imply(cnf), nullptr);
}

// A conflict record whose two unlinked cells hold D1 slots: when propagation
// links both, each must keep its own slot, or the first one's list link is
// lost and its d1ConfLst is corrupted.
TEST_F(Engine, LinkingTwoSlotCellsKeepsBothSlots) {
    Build(4, {});
    CCBox *last = AllocRecordedClause(cnf, 4, 2);
    CCBox *c = FirstCell(last);
    const int32_t lits[4] = {1, 2, 3, 4};
    for (int k = 0; k < 4; ++k)
        c[k].lit = lits[k];
    for (int k = 0; k < 2; ++k) {
        c[k].nextInd = k;
        *D1EmergOrd(&c[k]) = k;
        InsCCIntoLstBeg(cnf, &ColdOf(cnf, V(lits[k]))->d1ConfLst, &c[k], GetD1ArrFromCC);
        c[k].bits2 |= ccInD1Lst;
    }
    last->bits |= ccKindNotConflict;
    last->bits2 |= ccWatched;
    WatchReserve(cnf, last);
    InsCCIntoLstBeg(cnf, &ColdOf(cnf, V(3))->bot2Lst, &c[2], Bot2FromCcBox);
    last->bits2 |= ccInBot2;
    InsIntoWListsOnBot2Unimply(cnf, 3);

    ASSERT_EQ(Decide(-4), nullptr);
    ASSERT_EQ(Decide(-2), nullptr);
    ASSERT_EQ(Decide(-3), nullptr);
    EXPECT_TRUE(IsTrue(1));
    for (int k = 0; k < 2; ++k) {
        EXPECT_NE(c[k].bits & ccLinkFlag, 0) << k;
        EXPECT_EQ(GetD1ArrFromCC(&c[k]), D1ArrOf(last) + k) << k;
    }
    ClearD1ConfLst(cnf, V(2));
    EXPECT_EQ(ColdOf(cnf, V(1))->d1ConfLst, &c[0]);
    ClearD1ConfLst(cnf, V(1));
    EXPECT_EQ(ColdOf(cnf, V(1))->d1ConfLst, nullptr);
}

// No collected decision qualifies for the used-conflict cell: the
// second-newest cell takes that role instead of a cell past the end.
TEST_F(Engine, RecordWithoutQualifyingDecisionUsesSecondNewestCell) {
    Build(3, {});
    for (int32_t v = 1; v <= 3; ++v)
        ASSERT_EQ(Decide(v), nullptr);
    for (int32_t v = 1; v <= 3; ++v) {
        cnf->confMarks[v] = int32_t(cnf->stamp + 1);
        V(v)->confsInvolved = 1;
        WarmOf(cnf, V(v))->usedConfsNum = 7;
    }
    cnf->confMinIvsPos = 1;
    bool ifCls;
    CCBox *rec = RecClsAndConf(cnf, &ifCls);
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(HeaderOf(rec)->len, 3u);
    CCBox *c = FirstCell(rec);
    EXPECT_EQ(c[0].lit, -1);
    EXPECT_EQ(c[2].lit, -3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ((c[k].bits & ccDelUsedConfOwner) != 0, k == 1) << k;
    EXPECT_EQ(ColdOf(cnf, V(2))->delUsedConfLst, &c[1]);
    EXPECT_EQ(cnf->addedCCTail, rec);
}

// A clause owned by one variable while it still waits in the bot2Lst of
// another leaves that list before it is freed.
TEST_F(Engine, DeletedClauseLeavesTheBot2List) {
    Build(4, {});
    CCBox *parked[2];
    for (CCBox *&last : parked) {
        last = AllocRecordedClause(cnf, 3, 0);
        CCBox *c = FirstCell(last);
        c[0].lit = -1;
        c[1].lit = -2;
        c[2].lit = -3;
        for (int k = 0; k < 3; ++k) {
            c[k].bits = ccLinkFlag;
            c[k].nextInd = k - 1;
        }
        last->bits |= ccKindNotConflict;
        last->bits2 = ccWatched | ccInBot2;
        WatchReserve(cnf, last);
        InsCCIntoLstBeg(cnf, &ColdOf(cnf, V(2))->bot2Lst, &c[1], Bot2FromCcBox);
    }
    CCBox *owned = parked[0];
    owned->bits |= ccInDelCls;
    *GetDelClsLit(owned) = 1;
    InsCCIntoLstBeg(cnf, &ColdOf(cnf, V(1))->delClsLst, owned, GetDelCls);

    DelClssFromList(cnf, 1);
    EXPECT_EQ(ColdOf(cnf, V(1))->delClsLst, nullptr);
    ASSERT_EQ(ColdOf(cnf, V(2))->bot2Lst, parked[1] - 1);
    EXPECT_EQ(Bot2FromCcBox(ColdOf(cnf, V(2))->bot2Lst)->next, nullptr);
    // The other clause is watched normally once variable 2 is free.
    InsIntoWListsOnBot2Unimply(cnf, 2);
    EXPECT_EQ(WListFront(cnf, -3), parked[1]);
    EXPECT_EQ(WListFront(cnf, -2), parked[1]);
}

// Unassigning the second literal of a reason drops the entry; a kind-3
// reason that nothing holds any more is released (the leak checker of the
// sanitizer build sees it otherwise).
TEST_F(Engine, DroppedReasonEndsTheEntryAndIsReleased) {
    Build(3, {});
    ASSERT_EQ(Decide(1), nullptr);
    CCBox *last = AllocRecordedClause(cnf, 2, 0);
    CCBox *c = FirstCell(last);
    c[0].lit = -1;
    c[1].lit = 3;
    for (int k = 0; k < 2; ++k) {
        c[k].bits = ccLinkFlag;
        c[k].nextInd = k - 1;
    }
    last->bits |= ccKindNotConflict;
    last->bits2 = ccFromIvs;
    ColdOf(cnf, V(3))->aisCls = last;
    PushIntoAddImplSt(cnf, 3);
    EXPECT_EQ(ColdOf(cnf, V(1))->rfaisLst, &c[0]);
    EXPECT_EQ(cnf->vars[cnf->aisNext].aisNode.lit, 3);

    IVSDelTillLastDecVar(cnf, cnf->ivs, UnimplyD1Var, nullptr, nullptr, nullptr, UnimplyOtherVars);
    EXPECT_EQ(V(3)->aisType, 0u);
    EXPECT_EQ(ColdOf(cnf, V(3))->aisCls, nullptr);
    EXPECT_EQ(cnf->aisHead, 0);
    EXPECT_EQ(cnf->aisNext, 0);
    EXPECT_EQ(ColdOf(cnf, V(1))->rfaisLst, nullptr);
}

struct D2Case {
    uint32_t d1ConfsNum, confsInvolved, confsSincePush;
    double notCheckConfsFrom;
    bool replays;
};

TEST_F(Engine, SecondBranchReplaysOnlyFewRecordsPerConflict) {
    const D2Case cases[] = {
        {1, 1, 20, 0.1, true},  // 0.05 per conflict
        {2, 2, 20, 0.1, false}, // 0.1 is not below 0.1
        {1, 2, 20, 0.1, false}, // involved in a conflict it holds no record of
        {0, 0, 0, 0.1, false},  // no conflict since the push
        {3, 3, 10, 0.5, true},
    };
    for (const D2Case &k : cases) {
        Build(2, {});
        cnf->notCheckConfsFrom = k.notCheckConfsFrom;
        Var *v = V(1);
        WarmOf(cnf, v)->d1ConfsNum = k.d1ConfsNum;
        v->confsInvolved = k.confsInvolved;
        ColdOf(cnf, v)->confsNumAtPush = 5;
        cnf->confsNum = 5 + k.confsSincePush;
        PrepVarToImpl(cnf, -1, nullptr, 0x29, NextDecLayer(cnf));
        ASSERT_EQ(Imply(cnf), nullptr);
        EXPECT_EQ(ColdOf(cnf, v)->ifChkConfs != 0, k.replays)
            << k.d1ConfsNum << "/" << k.confsSincePush;
        EXPECT_EQ(cnf->d2ConfsChk + cnf->d2ConfsNotChk, 1u);
        EXPECT_EQ(cnf->d2ConfsChkMinImplLvl, k.replays ? 1u : 0xFFFFFFFFu);
        FreeCnf(cnf);
        cnf = nullptr;
    }
}

struct RestartCase {
    int32_t strategy;
    int32_t restartAft;
    uint32_t expectedNext; // after a restart at 1001 conflicts
};

TEST_F(Engine, RestartIntervalByStrategy) {
    const RestartCase cases[] = {
        {0, 1000, 2001},
        {1, 1000, 2001},
        {2, 1000, 2000},
        {3, 1000, 2001},
        {4, 1000, 2002},
        {5, 1000, 3001},
        {6, 1000, 2000},
        // Intervals that would leave the next restart behind the conflict
        // count wait for one more conflict instead of restarting at every decision.
        {9, 1000, 1001},
        {2, 0, 1001},
        {6, 0, 1001},
    };
    for (const RestartCase &k : cases) {
        Params p;
        SetDefaultParams(&p);
        p.restartsStrategy = k.strategy;
        p.restartAft = k.restartAft;
        Build(2, {}, &p);
        cnf->confsNum = 1001;
        Restart(cnf);
        EXPECT_EQ(cnf->nextRestart, k.expectedNext)
            << "strategy " << k.strategy << ", " << k.restartAft;
        EXPECT_EQ(cnf->restartsNum, 1u);
        EXPECT_EQ(cnf->restartState, 1);
        FreeCnf(cnf);
        cnf = nullptr;
    }
}

// The clause of a flipped decision negates every assignment its first branch
// failed under. A replayed literal below it is such a premise: a clause that
// kept it as assigned would not follow from the formula (taking it so made the
// fixture restart_clause_premises_sat.cnf answer UNSATISFIABLE).
TEST_F(Engine, RestartClauseNegatesReplayedPremises) {
    Build(4, {});
    const std::pair<int32_t, uint32_t> pushes[] = {{1, 0x15}, {-2, 0x29}, {3, 0x45}, {4, 0x25}};
    for (auto [lit, stat] : pushes) {
        PrepVarToImpl(cnf, lit, nullptr, stat, NextDecLayer(cnf));
        ASSERT_EQ(Imply(cnf), nullptr);
    }
    for (int32_t v = 1; v <= 4; ++v)
        V(v)->confsInvolved = 1;
    RestartsClsManage(cnf);
    EXPECT_EQ(cnf->ivs->num, 0u);
    EXPECT_EQ(cnf->restartsClsAddNum, 2u);
    // Both clauses hold -1, the oldest premise, in their watched last cell.
    std::vector<std::vector<int32_t>> clauses;
    const WList *w = WListOf(cnf, -1);
    for (uint32_t k = 0; k < w->size; ++k) {
        const Watch e = WatchesOf(cnf, w)[k];
        if (!e.head) continue;
        CCBox *head = CellOfHandle(cnf, e.head);
        std::vector<int32_t> lits;
        for (CCBox *c = FirstCell(head); c < FirstCell(head) + HeaderOf(head)->len; ++c)
            lits.push_back(c->lit);
        std::sort(lits.begin(), lits.end());
        clauses.push_back(lits);
    }
    std::sort(clauses.begin(), clauses.end());
    EXPECT_EQ(clauses, (std::vector<std::vector<int32_t>>{{-3, -1, 2, 4}, {-2, -1}}));
}

TEST_F(Engine, SingleSecondBranchRestartLearnsItsLiteral) {
    // Only the flipped decision 2 was involved: it becomes a learned unit.
    Build(3, {});
    ASSERT_EQ(Decide(1), nullptr);
    PrepVarToImpl(cnf, 2, nullptr, 0x25, NextDecLayer(cnf));
    ASSERT_EQ(Imply(cnf), nullptr);
    ASSERT_TRUE(OneFlipOnTopShape(cnf));
    RestartAddCls(cnf);
    EXPECT_EQ(cnf->ivs->num, 0u);
    ASSERT_NE(cnf->aisHead, 0);
    EXPECT_EQ(cnf->vars[cnf->aisHead].aisNode.lit, 2);
    EXPECT_EQ(cnf->restartsClsAddNum, 1u);
}

} // namespace
