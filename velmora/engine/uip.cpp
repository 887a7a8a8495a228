/*
 * Resolves a conflict clause backwards through reason clauses until one variable of the current
 * level remains, the first UIP, and stores what is left as a recorded clause. Add1UIPClause drives
 * it: DistribClsToLayers sorts variables into per-layer lists, the walk empties those lists from
 * the highest layer down, and a Fill function writes the literals. Both share uipRound, uipMark
 * and layerLink. Marks are made with uipRound+1, so raising uipRound after the walk makes them
 * current for FillByStack and stale for the next call.
 */
#include "uip.h"

#include <cstdlib>

#include "heuristic.h"
#include "proof.h"
#include "watch.h"

// The link sits in the variable itself and 0 ends a list, so a variable can be on one such list at
// a time.
static inline void LayerPushFront(Cnf *cnf, int32_t *head, Var *V) {
    WarmOf(cnf, V)->layerLink = *head;
    *head = VarIndex(cnf, V);
}

int32_t DistribClsToLayers(Cnf *cnf, CCBox *cell, int32_t *curLvlNum) {
    const int32_t mark = cnf->uipRound + 1;
    const bool mode1 = cnf->ifAdd1UipClause == 1;
    Ivs *ivs = cnf->ivs;
    const int32_t decLayer = ivs->lastDec >= 0 ? EntryVar(cnf, ivs->lastDec)->layer : 0;
    CCBox *first = FirstCell(cell);
    CCBox *last = first + HeaderOf(cell)->len - 1;
    int32_t cnt = 0;
    for (CCBox *c = first; c <= last; ++c) {
        Var *V = VarOf(cnf, c->lit);
        VarWarm *VW = WarmOf(cnf, V);
        // A positive mark means collected, a negative one already resolved; either way the
        // variable must not be counted twice.
        if (VW->uipMark == mark || VW->uipMark == -mark) continue;
        cnt++;
        if (mode1 || decLayer <= V->layer) {
            LayerPushFront(cnf, &cnf->layers[V->layer], V);
        } else if (!cnf->uipLowLst || cnf->vars[cnf->uipLowLst].lvl <= V->lvl) {
            LayerPushFront(cnf, &cnf->uipLowLst, V);
        } else {
            // Behind the head, which stays a variable of the highest level.
            Var *head = &cnf->vars[cnf->uipLowLst];
            VW->layerLink = WarmOf(cnf, head)->layerLink;
            WarmOf(cnf, head)->layerLink = VarIndex(cnf, V);
        }
        VW->uipMark = mark;
        // Stays set even if the variable is resolved later, so a marked level may yield no literal
        // in FillByStack.
        cnf->lvlUipMark[V->lvl] = mark;
        if (V->lvl == ivs->lvl) ++*curLvlNum;
    }
    return cnt;
}

// Mode 1: the collected variables in stack order, newest in the last cell,
// skipping the levels where nothing was collected.
static void FillByStack(Cnf *cnf, CCBox *first, int32_t n, int32_t weight) {
    Ivs *ivs = cnf->ivs;
    int32_t k = n - 1;
    int32_t segTop = ivs->top;
    int32_t dec = ivs->lastDec;
    while (k >= 0) {
        // With decisions at entries 4 and 9 and top 12, the segments are 9..12, 4..8 and 0..3, the
        // last being level 0.
        int32_t segBottom = dec >= 0 ? dec : 0;
        int32_t lvl = dec >= 0 ? EntryVar(cnf, dec)->lvl : 0;
        if (cnf->lvlUipMark[lvl] == cnf->uipRound) {
            for (int32_t i = segTop; i >= segBottom && k >= 0; --i) {
                Var *V = EntryVar(cnf, i);
                if (WarmOf(cnf, V)->uipMark != cnf->uipRound) continue;
                first[k].lit = -ivs->entries[i].lit;
                // Empties the layer lists the walk did not reach; the next derivation relies on
                // finding them empty.
                cnf->layers[V->layer] = 0;
                if (cnf->incrHeur1UIP > 0) IncrHeur(cnf, ivs->entries[i].lit, weight);
                k--;
            }
        }
        if (dec < 0) break;
        segTop = dec - 1;
        dec = ivs->entries[dec].prevDec;
    }
    if (k >= 0) abort(); // the collected variables are all on the stack
}

// Mode 2: the first UIP, then the variable of the highest level, then the rest.
static void FillByLowList(Cnf *cnf, CCBox *first, int32_t n) {
    int32_t k = n - 1;
    for (int32_t x = cnf->uipLowLst; x && k >= 0; x = cnf->varsWarm[x].layerLink, --k)
        first[k].lit = -IvsEntryOf(cnf, &cnf->vars[x])->lit;
    if (k >= 0) abort();
}

// A clause that holds only while its owner's part of the stack stays.
static inline bool IsConditional(CCBox *cell) {
    return (LastCell(cell)->bits & ccRecordBit) != 0;
}

CCBox *Add1UIPClause(Cnf *cnf, CCBox *conflict, int32_t *uipLit) {
    Ivs *ivs = cnf->ivs;
    const bool mode1 = cnf->ifAdd1UipClause == 1;
    int32_t d = cnf->lvlMaxLayer[ivs->lvl];
    cnf->uipLowLst = 0;
    int32_t curLvlNum = 0, resolved = 0;
    int32_t n = DistribClsToLayers(cnf, conflict, &curLvlNum);
    bool conditional = IsConditional(conflict);
    int32_t uip = 0;
    while (d >= 0) {
        const int32_t head = cnf->layers[d];
        if (curLvlNum == 1 && head && !cnf->varsWarm[head].layerLink) {
            uip = head;
            break;
        }
        if (!head) {
            d--;
            continue;
        }
        Var *V = &cnf->vars[head];
        VarWarm *VW = &cnf->varsWarm[head];
        cnf->layers[d] = VW->layerLink;
        // Must precede the collecting of the reason, which contains V too: the negative mark keeps
        // V from being collected again.
        VW->uipMark = -VW->uipMark;
        resolved++;
        if (CCBox *reason = ReasonOf(cnf, V)) {
            n += DistribClsToLayers(cnf, reason, &curLvlNum);
            conditional = conditional || IsConditional(reason);
        }
        curLvlNum--;
        if (cnf->incrHeur1UIP == 1) IncrHeur(cnf, IvsEntryOf(cnf, V)->lit, 1);
    }
    cnf->uipRound++;
    if (!uip) abort(); // a clause falsified at the current level has a first UIP
    // Example: a conflict over a, b (current level) and c gives n = 3. Resolving a with a reason
    // over a, b and a lower-level d makes n = 4 with resolved = 1, leaving the three literals of
    // b, c and d.
    n -= resolved;
    const int32_t weight = n == 2 ? 4 : 1;
    if (n < cnf->max1UIPLenToRec)
        cnf->short1UIPNum++;
    else
        cnf->long1UIPNum++;
    Var *uipVar = &cnf->vars[uip];
    if (n < 2) {
        cnf->layers[uipVar->layer] = 0;
        *uipLit = uip;
        return nullptr;
    }
    CCBox *last = AllocRecordedClause(cnf, uint32_t(n), 0);
    CCBox *first = FirstCell(last);
    HeaderOf(last)->ccStamp = cnf->stamp;
    for (int32_t k = 0; k < n; ++k) {
        first[k].bits = ccLinkFlag;
        first[k].nextInd = k - 1;
    }
    if (mode1) {
        FillByStack(cnf, first, n, weight);
    } else {
        cnf->layers[uipVar->layer] = 0;
        // Pushed last, the UIP lands in the last cell and the former head, of the highest level,
        // in the cell before it.
        LayerPushFront(cnf, &cnf->uipLowLst, uipVar);
        FillByLowList(cnf, first, n);
    }
    // A clause resolved from a conditional one has no owner to delete it when
    // that condition ends: it is derived (the heuristic and the layers move
    // as usual) but not kept.
    if (conditional) {
        // Comes after the fill, which has cleared the layer lists, and before the clause joins any
        // list, so freeing the block is enough. The 0 in *uipLit tells this case from a unit,
        // which gives a variable index.
        FreeRecordedBlock(cnf, last);
        *uipLit = 0;
        return nullptr;
    }
    last->bits |= ccKindNotConflict;
    if (mode1) last->bits |= ccStampValid;
    last->bits2 = ccWatched | ccFirstUip;
    int32_t owner = 0;
    if (n > cnf->max1UIPLenToRec) {
        last->bits |= ccInDelCls;
        // With n = 10 and a limit of 8 the owner is the variable of cell 1, leaving 8 cells after
        // it. A clause of exactly the limit's length gets no owner.
        owner = LitVar(first[n - cnf->max1UIPLenToRec - 1].lit);
        InsCCIntoLstBeg(cnf, &cnf->varsCold[owner].delClsLst, last, GetDelCls);
        *GetDelClsLit(last) = owner;
    }
    CCBox *el = last - 1;
    if (owner == LitVar(el->lit)) {
        last->bits2 &= uint8_t(~ccWatched);
    } else {
        // The watches enter their lists later, when InsIntoWListsOnBot2Unimply runs for this
        // variable; it takes el + 1 as the head, so el must be the cell just before last.
        InsCCIntoLstBeg(cnf, &ColdOf(cnf, VarOf(cnf, el->lit))->bot2Lst, el, Bot2FromCcBox);
        last->bits2 |= ccInBot2;
        WatchReserve(cnf, last);
    }
    if (cnf->proof) ProofAddRecorded(cnf, last);
    *uipLit = last->lit;
    return last;
}
