#include "imply.h"

#include "ivs.h"
#include "watch.h"

void PrepVarToImpl(Cnf *cnf, int32_t lit, CCBox *reason, uint32_t stat, int32_t layer) {
    Var *v = VarOf(cnf, lit);
    if (!(v->stat & statOnIvs)) {
        SetReason(cnf, v, reason);
        SetStat(cnf, v, stat);
        v->lvl = cnf->ivs->lvl;
        v->layer = layer;
        Enqueue(cnf->toBeImpliedQ, lit);
    } else if (((v->stat & statTrue) && (stat & statFalse)) ||
               ((v->stat & statFalse) && (stat & statTrue))) {
        Enqueue(cnf->toBeImpliedQ, 0);
        cnf->confVar = int32_t(v - cnf->vars);
    }
}

void IVSPushOrPrepushToBeImplied(Cnf *cnf) {
    Queue *q = cnf->toBeImpliedQ;
    while (!IsQEmpty(q)) {
        int32_t a = Dequeue(q);
        // Markers and literals already pushed carry no assignment of their own.
        if (a == 0 || (a != kDecisionMarker && !(VarOf(cnf, a)->stat & statUnset))) continue;
        IVSPushOrPrepush(cnf, a);
    }
}

static inline int32_t Succ(const CCBox *first, int32_t i) {
    const CCBox *c = first + i;
    return (c->bits & ccLinkFlag) ? c->nextInd : i - 1;
}

// Keeps the delClsLst element equal to the head cell when the head moves.
static void ReplaceDelClsElement(Cnf *cnf, CCBox *last, CCBox *newHead) {
    if (!(last->bits & ccInDelCls)) return;
    const CCLink *link = GetDelCls(last);
    if (link->prev)
        GetDelCls(link->prev)->next = newHead;
    else
        cnf->varsCold[LitVar(*GetDelClsLit(last))].delClsLst = newHead;
    if (link->next) GetDelCls(link->next)->prev = newHead;
}

// Visits one clause of the watch list of the now false literal f. Returns
// the head cell when the clause is falsified, NULL otherwise (unit clauses
// queue their literal).
static CCBox *VisitClause(Cnf *cnf, CCBox *E, int32_t f, int32_t implyingLayer) {
    Var *vars = cnf->vars;
    CCBox *F = FirstCell(E);
    CCBox *S = F + E->nextInd;
    CCBox *Wf = E->lit == f ? E : S;
    CCBox *Wo = E->lit == f ? S : E;
    Var *wov = &vars[LitVar(Wo->lit)];
    const uint8_t *vals = cnf->vals;
    if (BlockerIsTrue(cnf, Wo->lit)) return nullptr;

    CC *hdr = HeaderOf(E);
    CCBox *last = F + hdr->len - 1;
    WatchPos *wp = reinterpret_cast<WatchPos *>(last + 1);
    const bool stampValid = (last->bits & ccStampValid) != 0;
    bool allOlder = true;
    int32_t ppi = E->ind, pi = S->ind;
    int32_t ci = Succ(F, pi);
    while (ci != -1) {
        CCBox *C = F + ci;
        Var *cv = &vars[LitVar(C->lit)];
        if (!(C->bits & ccLinkFlag)) {
            // The rest of an unlinked tail is older and still false.
            if (stampValid && (cv->stat & statOnIvs) && cv->pushStamp <= hdr->ccStamp) break;
            *D1EmergOrd(C) = C->nextInd;
            C->bits |= ccLinkFlag;
            C->nextInd = ci - 1;
        }
        int32_t succC = C->nextInd;
        const uint8_t cval = vals[LitVar(C->lit)];
        if (!(cval & (C->lit > 0 ? statFalse : statTrue))) {
            if (!vals[LitVar(Wo->lit)] || cval) {
                // C replaces Wf as a watch.
                if (Wf == E) {
                    WatchDrop(cnf, f, wp->pos1);
                    WatchDrop(cnf, Wo->lit, wp->pos0);
                    ReplaceDelClsElement(cnf, last, C);
                    F[pi].nextInd = succC;
                    E->nextInd = Wo->nextInd;
                    Wo->nextInd = E->ind;
                    C->nextInd = Wo->ind;
                    wp->pos0 = WatchPush(cnf, Wo->lit, C, C->lit);
                    wp->pos1 = WatchPush(cnf, C->lit, C, Wo->lit);
                } else {
                    WatchDrop(cnf, f, wp->pos0);
                    F[pi].nextInd = succC;
                    C->nextInd = Wf->ind;
                    E->nextInd = C->ind;
                    wp->pos0 = WatchPush(cnf, C->lit, E, E->lit);
                    WatchesOf(cnf, WListOf(cnf, E->lit))[wp->pos1].blocker = C->lit;
                }
                return nullptr;
            }
            // Wo is false and C free: C replaces Wo, Wf still needs a replacement.
            if (Wf == E) {
                WatchDrop(cnf, Wo->lit, wp->pos0);
                bool pWasWo = pi == Wo->ind;
                F[pi].nextInd = succC;
                C->nextInd = Wo->ind;
                E->nextInd = C->ind;
                wp->pos0 = WatchPush(cnf, C->lit, E, f);
                WatchesOf(cnf, WListOf(cnf, f))[wp->pos1].blocker = C->lit;
                if (pWasWo) {
                    ppi = C->ind;
                    pi = Wo->ind;
                }
                Wo = C;
                wov = cv;
            } else {
                // Wf goes back to the front of the list being walked, whose
                // next element was read before.
                WatchDrop(cnf, f, wp->pos0);
                WatchDrop(cnf, E->lit, wp->pos1);
                ReplaceDelClsElement(cnf, last, C);
                if (pi == Wf->ind) {
                    C->nextInd = Wf->ind;
                    Wf->nextInd = E->ind;
                    E->nextInd = succC;
                    ppi = Wf->ind;
                    pi = E->ind;
                } else {
                    F[pi].nextInd = succC;
                    int32_t third = Wf->nextInd;
                    C->nextInd = Wf->ind;
                    Wf->nextInd = E->ind;
                    E->nextInd = third;
                    if (ppi == Wf->ind) ppi = E->ind;
                }
                wp->pos1 = WatchPush(cnf, C->lit, C, f);
                wp->pos0 = WatchPush(cnf, f, C, C->lit);
                E = C;
                Wo = C;
                wov = cv;
            }
            ci = succC;
            continue;
        }
        // C is false.
        if (pi != E->nextInd) {
            Var *pv = &vars[LitVar(F[pi].lit)];
            if (cv->lvl > pv->lvl) {
                if (cnf->flags & flagSortInImply) {
                    F[pi].nextInd = succC;
                    C->nextInd = pi;
                    F[ppi].nextInd = ci;
                    if (ppi != E->nextInd && allOlder && cv->lvl > vars[LitVar(F[ppi].lit)].lvl)
                        allOlder = false;
                    ppi = ci;
                    ci = succC;
                    continue;
                }
                allOlder = false;
            }
        }
        ppi = pi;
        pi = ci;
        ci = succC;
    }
    if (allOlder) {
        hdr->ccStamp = cnf->stamp;
        last->bits |= ccStampValid;
    }
    if (vals[LitVar(Wo->lit)]) return E;
    SetReason(cnf, wov, Wo);
    SetStat(cnf, wov, QueuedStat(statImplied, Wo->lit));
    wov->lvl = cnf->ivs->lvl;
    wov->layer = implyingLayer + 1;
    Enqueue(cnf->toBeImpliedQ, Wo->lit);
    return nullptr;
}

// Holes a walked list may keep beyond its live entries before it is squeezed.
constexpr uint32_t kWalkHolesSlack = 8;

CCBox *Imply(Cnf *cnf) {
    Queue *q = cnf->toBeImpliedQ;
    // Neither the clause arena nor the value bytes ever move: the walk keeps
    // both in registers instead of reading them through cnf on every entry.
    uint8_t *const base = cnf->clauseArena.base;
    const uint8_t *const vals = cnf->vals;
    while (!IsQEmpty(q)) {
        int32_t a = Dequeue(q);
        if (a == 0) {
            EmptyQueue(q);
            return &cnf->contrLitConf;
        }
        if (a != kDecisionMarker && !(VarOf(cnf, a)->stat & statUnset)) continue;
        a = IVSPushOrPrepush(cnf, a);
        if (a == 0) continue; // no variable was left to decide on
        Var *av = VarOf(cnf, a);
        if (av->aisType == aisImpliedOpposite) {
            IVSPushOrPrepushToBeImplied(cnf);
            cnf->confVar = int32_t(av - cnf->vars);
            return &cnf->aisContrConf;
        }
        const int32_t f = -a;
        WList *w = WListOf(cnf, f);
        // From the front (the array's end) backwards. Entries pushed onto
        // this list meanwhile lie beyond the cursor and are not visited, as
        // the defined walk reads each successor before visiting a clause.
        cnf->walkList = w;
        const Watch *arr = WatchesOf(cnf, w);
        uint32_t holes = 0, walked = 0;
        for (uint32_t k = w->size; k-- > 0;) {
            const Watch e = arr[k];
            if (k > 0) __builtin_prefetch(CellOfHandle(base, arr[k - 1].head));
            // One branch for holes and true blockers: a hole keeps the
            // literal it had, so its blocker test reads a valid byte.
            ++walked;
            holes += e.head == 0;
            if ((e.head == 0) | BlockerIsTrue(vals, e.blocker)) continue;
            cnf->walkCursor = k;
            CCBox *conflict = VisitClause(cnf, CellOfHandle(base, e.head), f, av->layer);
            k = cnf->walkCursor; // squeezing the list may have moved the entry
            arr = WatchesOf(cnf, w);
            if (conflict) {
                cnf->walkList = nullptr;
                IVSPushOrPrepushToBeImplied(cnf);
                return conflict;
            }
        }
        cnf->walkList = nullptr;
        // Every replaced watch leaves a hole in the walked list. Squeezing
        // them out once they outnumber the live entries keeps the next walks
        // over this list in proportion to its live entries; the moves cost
        // no more than the drops that made the holes.
        if (holes > walked - holes + kWalkHolesSlack) WListCompact(cnf, w, f);
    }
    return nullptr;
}
