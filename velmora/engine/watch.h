// Watch lists: per literal an array of {head cell, blocker} entries kept in
// list order, the front at the array's end. Every clause records where its
// two entries stand (WatchPos), so removal and blocker updates are O(1).
#pragma once

#include "cnf.h"

// The watch list of lit.
inline WList *WListOf(Cnf *cnf, int32_t lit) {
    return &cnf->wLists[LitCode(lit)];
}
// The list's entries; valid until the store moves (a list grows).
inline Watch *WatchesOf(const Cnf *cnf, const WList *w) {
    return cnf->wStore + w->off;
}

// The slow half of WatchPush: the array is full. Squeezes out the holes;
// allocates only when none were there, which the reserved room rules out
// during the search (see WatchReserve).
void WListMakeRoom(Cnf *cnf, WList *w, int32_t lit);
// Puts {head, blocker} at the front of lit's list and returns its index.
inline uint32_t WatchPush(Cnf *cnf, int32_t lit, CCBox *head, int32_t blocker) {
    WList *w = WListOf(cnf, lit);
    if (w->size == w->cap) [[unlikely]]
        WListMakeRoom(cnf, w, lit);
    const uint32_t pos = w->size++;
    WatchesOf(cnf, w)[pos] = Watch{HandleOf(cnf, head), blocker};
    return pos;
}
// Makes the entry at pos of lit's list a hole. Its blocker stays a valid
// literal, which the watch walk relies on to test holes and blockers at once.
inline void WatchDrop(Cnf *cnf, int32_t lit, uint32_t pos) {
    WatchesOf(cnf, WListOf(cnf, lit))[pos].head = 0;
}
// Squeezes the holes out of a list, keeping the order of its entries.
void WListCompact(Cnf *cnf, WList *w, int32_t lit);

// The defined list routines: the clause enters the front of the list of
// watchCell's literal / leaves it. The blocker is the other watched literal.
void InsWCCBoxIntoVarsWList(Cnf *cnf, CCBox *watchCell, CCBox *headCell);
void RemWCCBoxFromVarsWList(Cnf *cnf, CCBox *watchCell, CCBox *headCell);
// Starts watching the clauses parked in the bot2Lst of the variable of lit.
void InsIntoWListsOnBot2Unimply(Cnf *cnf, int32_t lit);

// Room in the lists: a clause that is or may become watched counts once in
// the occ of each of its literals, and every list keeps room for more than
// its occ, so a push during propagation always finds a hole to reclaim.
// WatchReserve counts the clause of last in the occ of its literals, growing
// their room when needed; WatchRelease takes it out again.
void WatchReserve(Cnf *cnf, CCBox *last);
void WatchRelease(Cnf *cnf, CCBox *last);
// Per literal code, what the build counted: the clauses that watch the
// literal from the start (their last two cells) and all clauses holding it.
// One record per code, so one random access per literal finds both.
struct LitCounts {
    uint32_t first;
    uint32_t occ;
};
// Lays out the lists of the input clauses in the store, each with exactly
// the room its first entries need, and sets their occ counts.
void WListsCreate(Cnf *cnf, const LitCounts *counts);
// Lays the store out afresh with every list's reserved room; called once
// before the search starts.
void WListsReserveForSearch(Cnf *cnf);
// Frees the lists and their store.
void WListsFree(Cnf *cnf);
