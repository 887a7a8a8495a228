#include "alloc.h"
#include "cnf.h"

CCLink *GetDelCls(CCBox *cell) {
    return &TrailerOf(cell)->delClsLink;
}
CCLink *GetDelUsedConf(CCBox *cell) {
    return &TrailerOf(cell)->delUsedConfLink;
}
CCLink *GetAddedCCList(CCBox *cell) {
    return &TrailerOf(cell)->addedCCLink;
}
// One saved slot per cell, so converting a second cell never loses the first.
int32_t *D1EmergOrd(CCBox *cell) {
    return reinterpret_cast<int32_t *>(TrailerOf(cell) + 1) + cell->ind;
}
int32_t *GetDelClsLit(CCBox *cell) {
    return &TrailerOf(cell)->delClsLit;
}

// A cell whose nextInd serves the literal chain keeps its slot in d1EmergOrd.
CCLink *GetD1ArrFromCC(CCBox *cell) {
    int32_t slot = (cell->bits & ccLinkFlag) ? *D1EmergOrd(cell) : cell->nextInd;
    return D1ArrOf(cell) + slot;
}

// Two cells on is the last cell's WatchPos; the trailer follows it.
CCLink *RfaisFromCcBox(CCBox *cell) {
    return &reinterpret_cast<CCTrailer *>(reinterpret_cast<WatchPos *>(cell + 2) + 1)->wchLink0;
}
CCLink *Bot2FromCcBox(CCBox *cell) {
    return &reinterpret_cast<CCTrailer *>(reinterpret_cast<WatchPos *>(cell + 2) + 1)->wchLink1;
}

void InsCCIntoLstBeg(Cnf *, CCBox **head, CCBox *cls, LinkAccessor link) {
    CCLink *l = link(cls);
    l->prev = nullptr;
    l->next = *head;
    if (*head) link(*head)->prev = cls;
    *head = cls;
}

void RemCCFromLst(Cnf *, CCBox **head, CCBox *cls, LinkAccessor link) {
    CCLink *l = link(cls);
    if (!l->prev) {
        *head = l->next;
        if (l->next) link(l->next)->prev = nullptr;
    } else {
        link(l->prev)->next = l->next;
        if (l->next) link(l->next)->prev = l->prev;
    }
}

void InsToEndOfConfLst(Cnf *cnf, CCBox *cls) {
    TrailerOf(cls)->confSeq = ++cnf->addedCCSeq;
    CCLink *l = GetAddedCCList(cls);
    l->prev = cnf->addedCCTail;
    l->next = nullptr;
    if (cnf->addedCCTail)
        GetAddedCCList(cnf->addedCCTail)->next = cls;
    else
        cnf->addedCCHead = cls;
    cnf->addedCCTail = cls;
}

void RemFromConfLst(Cnf *cnf, CCBox *cls) {
    if (cnf->addedCCTail == cls) cnf->addedCCTail = GetAddedCCList(cls)->prev;
    RemCCFromLst(cnf, &cnf->addedCCHead, cls, GetAddedCCList);
}

CCBox *AllocRecordedCC(uint32_t n, uint32_t d1Slots) {
    CC *cc = static_cast<CC *>(XCalloc(1, RecordedCCBlockSize(n, d1Slots)));
    cc->len = n;
    CCBox *cells = CellsOf(cc);
    for (uint32_t k = 0; k < n; ++k) {
        cells[k].ind = int32_t(k);
        *D1EmergOrd(&cells[k]) = -1;
    }
    return cells + n - 1;
}

CCBox *RecordedCCFromStack(Stack *st, int32_t n) {
    CCBox *last = AllocRecordedCC(uint32_t(n), 0);
    CCBox *first = FirstCell(last);
    for (int32_t k = 0; k < n; ++k) {
        first[k].lit = -Pop(st);
        first[k].bits = ccLinkFlag;
        first[k].nextInd = k - 1;
    }
    return last;
}
