#include "imply.h"

#include "confchk.h"

static inline CCBox **WListOf(Cnf *cnf, int32_t lit) {
    Var *v = VarOf(cnf, lit);
    return lit > 0 ? &v->wListPos : &v->wListNeg;
}

// The link of a watch-list element (a head cell) in the list of literal lit.
static inline CCLink *WLinkIn(CCBox *head, int32_t lit) {
    CCTrailer *tr = TrailerOf(head);
    return head->lit == lit ? &tr->wchLink1 : &tr->wchLink0;
}

// The accessor's rule, inlined: these two routines are the hottest of the solver.
static inline CCLink *WatchLink(CCBox *watchCell, CCBox *headCell) {
    CCTrailer *tr = TrailerOf(headCell);
    return watchCell == headCell ? &tr->wchLink1 : &tr->wchLink0;
}

void InsWCCBoxIntoVarsWList(Cnf *cnf, CCBox *watchCell, CCBox *headCell) {
    int32_t lit = watchCell->lit;
    CCBox **list = WListOf(cnf, lit);
    CCLink *l = WatchLink(watchCell, headCell);
    l->prev = nullptr;
    l->next = *list;
    if (*list) WLinkIn(*list, lit)->prev = headCell;
    *list = headCell;
}

void RemWCCBoxFromVarsWList(Cnf *cnf, CCBox *watchCell, CCBox *headCell) {
    int32_t lit = watchCell->lit;
    CCLink *l = WatchLink(watchCell, headCell);
    if (l->prev)
        WLinkIn(l->prev, lit)->next = l->next;
    else
        *WListOf(cnf, lit) = l->next;
    if (l->next) WLinkIn(l->next, lit)->prev = l->prev;
}

void InsIntoWListsOnBot2Unimply(Cnf *cnf, int32_t lit) {
    Var *v = VarOf(cnf, lit);
    for (CCBox *el = v->bot2Lst; el;) {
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
    v->bot2Lst = nullptr;
}

void PrepVarToImpl(Cnf *cnf, int32_t lit, CCBox *reason, uint32_t stat, int32_t layer) {
    Var *v = VarOf(cnf, lit);
    if (!(v->stat & statOnIvs)) {
        v->reason = reason;
        v->stat = stat;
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
        cnf->vars[LitVar(*GetDelClsLit(last))].delClsLst = newHead;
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
    if (LitIsTrue(wov, Wo->lit)) return nullptr;

    CC *hdr = HeaderOf(E);
    CCBox *last = F + hdr->len - 1;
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
        if (!LitIsFalse(cv, C->lit)) {
            if (VarIsFree(wov) || !VarIsFree(cv)) {
                // C replaces Wf as a watch.
                if (Wf == E) {
                    RemWCCBoxFromVarsWList(cnf, E, E);
                    RemWCCBoxFromVarsWList(cnf, Wo, E);
                    ReplaceDelClsElement(cnf, last, C);
                    F[pi].nextInd = succC;
                    E->nextInd = Wo->nextInd;
                    Wo->nextInd = E->ind;
                    C->nextInd = Wo->ind;
                    InsWCCBoxIntoVarsWList(cnf, Wo, C);
                    InsWCCBoxIntoVarsWList(cnf, C, C);
                } else {
                    RemWCCBoxFromVarsWList(cnf, Wf, E);
                    F[pi].nextInd = succC;
                    C->nextInd = Wf->ind;
                    E->nextInd = C->ind;
                    InsWCCBoxIntoVarsWList(cnf, C, E);
                }
                return nullptr;
            }
            // Wo is false and C free: C replaces Wo, Wf still needs a replacement.
            if (Wf == E) {
                RemWCCBoxFromVarsWList(cnf, Wo, E);
                bool pWasWo = pi == Wo->ind;
                F[pi].nextInd = succC;
                C->nextInd = Wo->ind;
                E->nextInd = C->ind;
                InsWCCBoxIntoVarsWList(cnf, C, E);
                if (pWasWo) {
                    ppi = C->ind;
                    pi = Wo->ind;
                }
                Wo = C;
                wov = cv;
            } else {
                // Wf goes back to the front of the list being walked, whose
                // next element was read before.
                RemWCCBoxFromVarsWList(cnf, Wf, E);
                RemWCCBoxFromVarsWList(cnf, E, E);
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
                InsWCCBoxIntoVarsWList(cnf, C, C);
                InsWCCBoxIntoVarsWList(cnf, Wf, C);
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
    if (!VarIsFree(wov)) return E;
    wov->reason = Wo;
    wov->stat = Wo->lit > 0 ? 0x85 : 0x89;
    wov->lvl = cnf->ivs->lvl;
    wov->layer = implyingLayer + 1;
    Enqueue(cnf->toBeImpliedQ, Wo->lit);
    return nullptr;
}

CCBox *Imply(Cnf *cnf) {
    Queue *q = cnf->toBeImpliedQ;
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
        if (av->aisType == 8) {
            IVSPushOrPrepushToBeImplied(cnf);
            cnf->confVar = int32_t(av - cnf->vars);
            return &cnf->aisContrConf;
        }
        int32_t f = -a;
        CCBox *E = f > 0 ? av->wListPos : av->wListNeg;
        while (E) {
            CCBox *next = WLinkIn(E, f)->next;
            if (CCBox *conflict = VisitClause(cnf, E, f, av->layer)) {
                IVSPushOrPrepushToBeImplied(cnf);
                return conflict;
            }
            E = next;
        }
    }
    return nullptr;
}
