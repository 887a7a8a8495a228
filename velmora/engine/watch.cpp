#include "watch.h"
#include "alloc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Room a list keeps for its occ clauses: more than it can ever hold live,
// by half again, so that squeezing the holes out (which rewrites the
// position of every entry it moves) is rare.
static inline uint32_t RoomFor(uint32_t occ) {
    return occ + occ / 2 + 4;
}

static inline bool InArena(const Cnf *cnf, const Watch *arr) {
    return arr >= cnf->wArena && arr < cnf->wArena + cnf->wArenaSize;
}

static void WListGrow(Cnf *cnf, WList *w, uint32_t cap) {
    Watch *arr = static_cast<Watch *>(XMalloc(size_t(cap) * sizeof(Watch)));
    if (w->size) memcpy(arr, w->arr, size_t(w->size) * sizeof(Watch));
    if (w->arr && !InArena(cnf, w->arr)) free(w->arr);
    w->arr = arr;
    w->cap = cap;
}

void WListCompact(Cnf *cnf, WList *w, int32_t lit) {
    const bool walked = w == cnf->walkList;
    const uint32_t cursor = walked ? cnf->walkCursor : UINT32_MAX;
    uint32_t newCursor = cursor, j = 0;
    for (uint32_t i = 0; i < w->size; ++i) {
        if (i == cursor) newCursor = j;
        const Watch e = w->arr[i];
        if (!e.head) continue;
        w->arr[j] = e;
        CCBox *head = CellOfHandle(cnf, e.head);
        WatchPos *wp = WatchPosOf(head);
        (head->lit == lit ? wp->pos1 : wp->pos0) = j;
        ++j;
    }
    w->size = j;
    w->holes = 0;
    if (walked) cnf->walkCursor = newCursor;
}

void WListMakeRoom(Cnf *cnf, WList *w, int32_t lit) {
    if (w->holes) WListCompact(cnf, w, lit);
    if (w->size == w->cap) WListGrow(cnf, w, std::max(RoomFor(w->occ), 2 * w->cap + 2));
}

void InsWCCBoxIntoVarsWList(Cnf *cnf, CCBox *watchCell, CCBox *headCell) {
    const bool isHead = watchCell == headCell;
    const int32_t other = isHead ? FirstCell(headCell)[headCell->nextInd].lit : headCell->lit;
    const uint32_t pos = WatchPush(cnf, watchCell->lit, headCell, other);
    WatchPos *wp = WatchPosOf(headCell);
    (isHead ? wp->pos1 : wp->pos0) = pos;
}

void RemWCCBoxFromVarsWList(Cnf *cnf, CCBox *watchCell, CCBox *headCell) {
    const WatchPos *wp = WatchPosOf(headCell);
    WatchDrop(cnf, watchCell->lit, watchCell == headCell ? wp->pos1 : wp->pos0);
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
    const size_t lists = 2 * (size_t(cnf->varsNum) + 1);
    cnf->wLists = static_cast<WList *>(XCalloc(lists, sizeof(WList)));
    size_t total = 0;
    for (size_t i = 0; i < lists; ++i)
        total += counts[i].first;
    cnf->wArena = static_cast<Watch *>(XMalloc(total * sizeof(Watch)));
    cnf->wArenaSize = total;
    size_t at = 0;
    for (size_t i = 0; i < lists; ++i) {
        WList *w = &cnf->wLists[i];
        w->cap = counts[i].first;
        w->occ = counts[i].occ;
        w->arr = w->cap ? cnf->wArena + at : nullptr;
        at += w->cap;
    }
}

static void FreeOwnArrays(Cnf *cnf) {
    const size_t lists = 2 * (size_t(cnf->varsNum) + 1);
    for (size_t i = 0; i < lists; ++i) {
        Watch *arr = cnf->wLists[i].arr;
        if (arr && !InArena(cnf, arr)) free(arr);
    }
}

void WListsReserveForSearch(Cnf *cnf) {
    const size_t lists = 2 * (size_t(cnf->varsNum) + 1);
    size_t total = 0;
    for (size_t i = 0; i < lists; ++i)
        total += std::max(cnf->wLists[i].cap, RoomFor(cnf->wLists[i].occ));
    Watch *arena = static_cast<Watch *>(XMalloc(std::max<size_t>(total, 1) * sizeof(Watch)));
    size_t at = 0;
    for (size_t i = 0; i < lists; ++i) {
        WList *w = &cnf->wLists[i];
        const uint32_t cap = std::max(w->cap, RoomFor(w->occ));
        if (w->size) memcpy(arena + at, w->arr, size_t(w->size) * sizeof(Watch));
        if (w->arr && !InArena(cnf, w->arr)) free(w->arr);
        w->arr = arena + at;
        w->cap = cap;
        at += cap;
    }
    free(cnf->wArena);
    cnf->wArena = arena;
    cnf->wArenaSize = total;
}

void WListsFree(Cnf *cnf) {
    if (!cnf->wLists) return;
    FreeOwnArrays(cnf);
    free(cnf->wArena);
    free(cnf->wLists);
}

CCBox *WListFront(Cnf *cnf, int32_t lit) {
    const WList *w = WListOf(cnf, lit);
    for (uint32_t i = w->size; i-- > 0;)
        if (w->arr[i].head) return CellOfHandle(cnf, w->arr[i].head);
    return nullptr;
}
