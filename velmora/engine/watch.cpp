#include "watch.h"
#include "alloc.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Room a list keeps for its occ clauses: more than it can ever hold live,
// by half again, so that squeezing the holes out (which rewrites the
// position of every entry it moves) is rare.
static inline uint32_t RoomFor(uint32_t occ) {
    return occ + occ / 2 + 4;
}

static size_t ListsNum(const Cnf *cnf) {
    return 2 * (size_t(cnf->varsNum) + 1);
}

// Moves every list into a new store, in list order, each with room for
// max(cap, its reserved room) entries when `reserve`, else for cap; `spare`
// free entries follow them. Offsets are 32-bit: the store holds at most
// 2^32 entries.
static void WStoreLayOut(Cnf *cnf, bool reserve, size_t spare) {
    const size_t lists = ListsNum(cnf);
    auto roomOf = [reserve](const WList *w) {
        return reserve ? std::max(w->cap, RoomFor(w->occ)) : w->cap;
    };
    size_t total = 0;
    for (size_t i = 0; i < lists; ++i)
        total += roomOf(&cnf->wLists[i]);
    const size_t cap = total + spare;
    if (cap > UINT32_MAX) OutOfMemory();
    Watch *store = static_cast<Watch *>(XMalloc(std::max<size_t>(cap, 1) * sizeof(Watch)));
    size_t at = 0;
    for (size_t i = 0; i < lists; ++i) {
        WList *w = &cnf->wLists[i];
        if (w->size) memcpy(store + at, WatchesOf(cnf, w), size_t(w->size) * sizeof(Watch));
        w->cap = roomOf(w);
        w->off = uint32_t(at);
        at += w->cap;
    }
    free(cnf->wStore);
    cnf->wStore = store;
    cnf->wStoreUsed = total;
    cnf->wStoreCap = cap;
}

// Moves the list to cap entries at the store's free end; a full store is
// laid out afresh with half as much again free behind the lists.
static void WListGrow(Cnf *cnf, WList *w, uint32_t cap) {
    if (cnf->wStoreCap - cnf->wStoreUsed < cap) WStoreLayOut(cnf, false, cnf->wStoreUsed / 2 + cap);
    const size_t at = cnf->wStoreUsed;
    if (w->size) memmove(cnf->wStore + at, WatchesOf(cnf, w), size_t(w->size) * sizeof(Watch));
    w->off = uint32_t(at);
    w->cap = cap;
    cnf->wStoreUsed = at + cap;
}

void WListCompact(Cnf *cnf, WList *w, int32_t lit) {
    const bool walked = w == cnf->walkList;
    const uint32_t cursor = walked ? cnf->walkCursor : UINT32_MAX;
    Watch *arr = WatchesOf(cnf, w);
    // Entries before the first hole stay where they are: no clause to touch.
    uint32_t j = 0;
    while (j < w->size && arr[j].head)
        ++j;
    uint32_t newCursor = cursor;
    for (uint32_t i = j; i < w->size; ++i) {
        if (i == cursor) newCursor = j;
        const Watch e = arr[i];
        if (!e.head) continue;
        arr[j] = e;
        CCBox *head = CellOfHandle(cnf, e.head);
        WatchPos *wp = WatchPosOf(head);
        (head->lit == lit ? wp->pos1 : wp->pos0) = j;
        ++j;
    }
    w->size = j;
    if (walked) cnf->walkCursor = newCursor;
}

void WListMakeRoom(Cnf *cnf, WList *w, int32_t lit) {
    WListCompact(cnf, w, lit);
    if (w->size == w->cap) WListGrow(cnf, w, std::max(RoomFor(w->occ), 2 * w->cap + 2));
}

void InsWCCBoxIntoVarsWList(Cnf *cnf, CCBox *watchCell, CCBox *headCell) {
    const bool isHead = watchCell == headCell;
    // The two watched cells are the head and the cell its nextInd names.
    assert(isHead || FirstCell(headCell) + headCell->nextInd == watchCell);
    const int32_t other = isHead ? FirstCell(headCell)[headCell->nextInd].lit : headCell->lit;
    const uint32_t pos = WatchPush(cnf, watchCell->lit, headCell, other);
    WatchPos *wp = WatchPosOf(headCell);
    (isHead ? wp->pos1 : wp->pos0) = pos;
}

void RemWCCBoxFromVarsWList(Cnf *cnf, CCBox *watchCell, CCBox *headCell) {
    const WatchPos *wp = WatchPosOf(headCell);
    const uint32_t pos = watchCell == headCell ? wp->pos1 : wp->pos0;
    // The recorded position holds this clause's entry.
    assert(pos < WListOf(cnf, watchCell->lit)->size);
    assert(WatchesOf(cnf, WListOf(cnf, watchCell->lit))[pos].head == HandleOf(cnf, headCell));
    WatchDrop(cnf, watchCell->lit, pos);
}

void InsIntoWListsOnBot2Unimply(Cnf *cnf, int32_t lit) {
    Var *v = &cnf->vars[LitVar(lit)];
    for (CCBox *el = ColdOf(cnf, v)->bot2Lst; el;) {
        CCBox *next = Bot2FromCcBox(el)->next;
        CCBox *last = el + 1;
        el->nextInd = el->ind - 1;
        el->bits |= ccLinkFlag;
        last->nextInd = el->ind;
        last->bits |= ccLinkFlag;
        last->bits2 &= uint8_t(~ccInBot2);
        InsWCCBoxIntoVarsWList(cnf, el, last);
        InsWCCBoxIntoVarsWList(cnf, last, last);
        el = next;
    }
    ColdOf(cnf, v)->bot2Lst = nullptr;
}

void WatchReserve(Cnf *cnf, CCBox *last) {
    CCBox *first = FirstCell(last);
    for (CCBox *c = first; c <= last; ++c) {
        WList *w = WListOf(cnf, c->lit);
        w->occ++;
        if (w->cap < RoomFor(w->occ)) WListGrow(cnf, w, std::max(RoomFor(w->occ), 2 * w->cap));
    }
}

void WatchRelease(Cnf *cnf, CCBox *last) {
    for (CCBox *c = FirstCell(last); c <= last; ++c)
        WListOf(cnf, c->lit)->occ--;
}

void WListsCreate(Cnf *cnf, const LitCounts *counts) {
    const size_t lists = ListsNum(cnf);
    cnf->wLists = static_cast<WList *>(XCalloc(lists, sizeof(WList)));
    size_t total = 0;
    for (size_t i = 0; i < lists; ++i)
        total += counts[i].first;
    if (total > UINT32_MAX) OutOfMemory();
    cnf->wStore = static_cast<Watch *>(XMalloc(std::max<size_t>(total, 1) * sizeof(Watch)));
    cnf->wStoreUsed = cnf->wStoreCap = total;
    size_t at = 0;
    for (size_t i = 0; i < lists; ++i) {
        WList *w = &cnf->wLists[i];
        w->cap = counts[i].first;
        w->occ = counts[i].occ;
        w->off = uint32_t(at);
        at += w->cap;
    }
}

void WListsReserveForSearch(Cnf *cnf) {
    WStoreLayOut(cnf, true, 0);
}

void WListsFree(Cnf *cnf) {
    free(cnf->wStore);
    free(cnf->wLists);
}
