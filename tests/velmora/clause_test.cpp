// Clause blocks built by hand as the build and the recorder lay them out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "cnf.h"

namespace {

// Writes a clause block the way the build does: cell i has nextInd i-1.
CCBox* MakeClause(std::vector<int32_t> lits, uint32_t d1Slots, bool recorded) {
    uint32_t n = uint32_t(lits.size());
    size_t size = recorded ? RecordedClauseBlockSize(n, d1Slots) : InputClauseBlockSize(n);
    CC* cc = static_cast<CC*>(calloc(1, size));
    cc->len = n;
    CCBox* cells = CellsOf(cc);
    for (uint32_t i = 0; i < n; i++) cells[i] = CCBox{int32_t(i) - 1, int32_t(i), lits[i], ccLinkFlag, 0};
    return cells;
}

void FreeClause(CCBox* anyCell) { free(HeaderOf(anyCell)); }

TEST(Clause, TwoLiteralClauseLayout) {
    CCBox* c = MakeClause({5, -6}, 0, true);
    CCBox* head = &c[1];
    EXPECT_EQ(head->nextInd, 0);
    EXPECT_EQ(c[0].nextInd, -1);
    EXPECT_EQ(HeaderOf(&c[1])->len, 2u);
    EXPECT_EQ(LastCell(&c[0]), head);
    // The watch positions lie right behind the last cell, the trailer behind them.
    EXPECT_EQ(static_cast<void*>(WatchPosOf(&c[0])), static_cast<void*>(&c[2]));
    CCTrailer* tr = TrailerOf(&c[0]);
    EXPECT_EQ(static_cast<void*>(tr), static_cast<void*>(WatchPosOf(head) + 1));
    EXPECT_EQ(RfaisFromCcBox(&c[0]), &tr->wchLink0);
    EXPECT_EQ(Bot2FromCcBox(&c[0]), &tr->wchLink1);
    FreeClause(c);
}

TEST(Clause, RecordedTrailerFromEveryCell) {
    CCBox* c = MakeClause({1, -2, 3, 4}, 3, true);
    CCTrailer* tr = TrailerOf(&c[3]);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(TrailerOf(&c[i]), tr);
        EXPECT_EQ(GetDelCls(&c[i]), &tr->delClsLink);
        EXPECT_EQ(GetDelUsedConf(&c[i]), &tr->delUsedConfLink);
        EXPECT_EQ(GetAddedCCList(&c[i]), &tr->addedCCLink);
        EXPECT_EQ(GetDelClsLit(&c[i]), &tr->delClsLit);
    }
    EXPECT_EQ(RfaisFromCcBox(&c[2]), &tr->wchLink0);
    EXPECT_EQ(Bot2FromCcBox(&c[2]), &tr->wchLink1);
    // d1Arr slot: from nextInd while linkFlag is clear, from d1EmergOrd while set.
    CCLink* d1Arr = D1ArrOf(&c[0]);
    c[1].bits = 0;
    c[1].nextInd = 2;
    EXPECT_EQ(GetD1ArrFromCC(&c[1]), &d1Arr[2]);
    c[1].bits = ccLinkFlag;
    *D1EmergOrd(&c[1]) = 1;
    EXPECT_EQ(GetD1ArrFromCC(&c[1]), &d1Arr[1]);
    // The last d1Arr slot ends the block: writing it stays inside (ASan checks).
    d1Arr[2] = CCLink{&c[0], &c[3]};
    FreeClause(c);
}

TEST(Clause, ListsKeepTheirEnds) {
    Cnf cnf{};
    CCBox* a = MakeClause({1, 2}, 0, true);
    CCBox* b = MakeClause({3, 4}, 0, true);
    CCBox* c = MakeClause({5, 6}, 0, true);
    CCBox* ha = &a[1];
    CCBox* hb = &b[1];
    CCBox* hc = &c[1];

    // Front insertion and removal of the only, the first, a middle and the last member.
    CCBox* head = nullptr;
    InsCCIntoLstBeg(&cnf, &head, ha, GetDelCls);
    EXPECT_EQ(GetDelCls(ha)->prev, nullptr);
    EXPECT_EQ(GetDelCls(ha)->next, nullptr);
    RemCCFromLst(&cnf, &head, ha, GetDelCls);
    EXPECT_EQ(head, nullptr);
    InsCCIntoLstBeg(&cnf, &head, ha, GetDelCls);
    InsCCIntoLstBeg(&cnf, &head, hb, GetDelCls);
    InsCCIntoLstBeg(&cnf, &head, hc, GetDelCls); // c b a
    EXPECT_EQ(head, hc);
    RemCCFromLst(&cnf, &head, hb, GetDelCls); // c a
    EXPECT_EQ(GetDelCls(hc)->next, ha);
    EXPECT_EQ(GetDelCls(ha)->prev, hc);
    RemCCFromLst(&cnf, &head, hc, GetDelCls); // a
    EXPECT_EQ(head, ha);
    EXPECT_EQ(GetDelCls(ha)->prev, nullptr);
    RemCCFromLst(&cnf, &head, ha, GetDelCls);
    EXPECT_EQ(head, nullptr);

    // The added-clause list keeps head and tail.
    InsToEndOfConfLst(&cnf, ha);
    EXPECT_EQ(cnf.addedCCHead, ha);
    EXPECT_EQ(cnf.addedCCTail, ha);
    InsToEndOfConfLst(&cnf, hb);
    InsToEndOfConfLst(&cnf, hc); // a b c
    EXPECT_EQ(GetAddedCCList(hb)->prev, ha);
    EXPECT_EQ(GetAddedCCList(hb)->next, hc);
    RemFromConfLst(&cnf, hc); // tail moves back
    EXPECT_EQ(cnf.addedCCTail, hb);
    EXPECT_EQ(GetAddedCCList(hb)->next, nullptr);
    RemFromConfLst(&cnf, ha); // head moves on
    EXPECT_EQ(cnf.addedCCHead, hb);
    EXPECT_EQ(GetAddedCCList(hb)->prev, nullptr);
    RemFromConfLst(&cnf, hb); // the only one
    EXPECT_EQ(cnf.addedCCHead, nullptr);
    EXPECT_EQ(cnf.addedCCTail, nullptr);

    FreeClause(a);
    FreeClause(b);
    FreeClause(c);
}

} // namespace
