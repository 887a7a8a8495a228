/*
 * Keeps the set of learned literals waiting to be implied and frees recorded clauses once nothing
 * holds them. Set entries form a doubly linked list through aisNode, with variable 0 as the end
 * mark, while clauses are threaded through per-variable lists whose links sit in their own cells.
 * PushIntoAddImplSt registers the aisCls it finds, so a reason has to be chosen by
 * UpdateAddImplStInfo or SetAisCls beforehand. Code that drops a clause clears its own flag or
 * pointer first and then calls ReleaseIfUnheld, which frees the block only if no other holder is
 * left.
 */
#include "ais.h"

#include <climits>
#include <cstdlib>

#include "proof.h"
#include "prooftree.h"
#include "watch.h"

// A lone entry has no neighbours, so only the head test finds it.
static inline bool AisNodeLinked(const Cnf *cnf, int32_t var) {
    const AisNode *node = &cnf->vars[var].aisNode;
    return var == cnf->aisHead || node->newer || node->older;
}

// With 7, 5, 3 listed from newest to oldest and aisNext at 5, unlinking 5 moves aisNext to 7 and
// joins 7 and 3. On a variable that is not listed this changes nothing.
void UnlinkAisNode(Cnf *cnf, int32_t var) {
    AisNode *node = &cnf->vars[var].aisNode;
    assert(!node->newer || cnf->vars[node->newer].aisNode.older == var);
    assert(!node->older || cnf->vars[node->older].aisNode.newer == var);
    if (cnf->aisNext == var) cnf->aisNext = node->newer;
    if (cnf->aisHead == var) cnf->aisHead = node->older;
    if (node->newer) cnf->vars[node->newer].aisNode.older = node->older;
    if (node->older) cnf->vars[node->older].aisNode.newer = node->newer;
    node->newer = node->older = 0;
}

// An aisNext that is already set stays, so entries listed earlier keep their turn.
void LinkAisNodeAtFront(Cnf *cnf, int32_t var) {
    AisNode *node = &cnf->vars[var].aisNode;
    assert(!cnf->aisHead || !cnf->vars[cnf->aisHead].aisNode.newer);
    node->newer = 0;
    node->older = cnf->aisHead;
    if (cnf->aisHead) cnf->vars[cnf->aisHead].aisNode.newer = var;
    cnf->aisHead = var;
    if (!cnf->aisNext) cnf->aisNext = var;
    cnf->vars[var].aisType = aisWaiting;
}

// The list link belongs to cell len-2, the flag to the last cell. Testing the flag keeps a clause
// from being inserted twice, which would break the links.
static void RegisterRfais(Cnf *cnf, CCBox *last) {
    if (last->bits2 & ccInRfais) return;
    CCBox *el = last - 1;
    InsCCIntoLstBeg(cnf, &ColdOf(cnf, VarOf(cnf, el->lit))->rfaisLst, el, RfaisFromCcBox);
    last->bits2 |= ccInRfais;
}

void PushIntoAddImplSt(Cnf *cnf, int32_t lit) {
    const int32_t var = LitVar(lit);
    Var *v = &cnf->vars[var];
    // A node still listed moves to the front instead of being linked twice.
    if (AisNodeLinked(cnf, var)) UnlinkAisNode(cnf, var);
    v->aisNode.lit = lit;
    LinkAisNodeAtFront(cnf, var);
    if (ColdOf(cnf, v)->aisCls) RegisterRfais(cnf, ColdOf(cnf, v)->aisCls);
}

// The field is overwritten before the release, because ReleaseIfUnheld counts a clause still named
// by aisCls as held.
void SetAisCls(Cnf *cnf, Var *v, CCBox *cls) {
    CCBox *old = ColdOf(cnf, v)->aisCls;
    ColdOf(cnf, v)->aisCls = cls;
    if (old && old != cls) ReleaseIfUnheld(cnf, old);
}

static void SetAisPrevCls(Cnf *cnf, Var *v, CCBox *cls) {
    CCBox *old = ColdOf(cnf, v)->aisPrevCls;
    ColdOf(cnf, v)->aisPrevCls = cls;
    if (old && old != cls) ReleaseIfUnheld(cnf, old);
}

// The member cell is len-2, so the asserting literal is in the cell after it. Once this variable
// is unassigned the clause no longer implies that literal, and the entry has to go.
void RemFromAisOnUnimply(Cnf *cnf, int32_t var) {
    Var *v = &cnf->vars[var];
    while (CCBox *el = ColdOf(cnf, v)->rfaisLst) {
        CCBox *last = el + 1;
        RemCCFromLst(cnf, &ColdOf(cnf, v)->rfaisLst, el, RfaisFromCcBox);
        // While this flag stands, ReleaseIfUnheld would refuse to free the clause.
        last->bits2 &= uint8_t(~ccInRfais);
        Var *a = VarOf(cnf, last->lit);
        CCBox *cur = ColdOf(cnf, a)->aisCls;
        CCBox *prev = ColdOf(cnf, a)->aisPrevCls;
        UnlinkAisNode(cnf, LitVar(last->lit));
        a->aisType = aisNotListed;
        // Both pointers are cleared before any release. The comparisons below then keep a block
        // that was held twice from being released twice.
        ColdOf(cnf, a)->aisCls = ColdOf(cnf, a)->aisPrevCls = nullptr;
        ReleaseIfUnheld(cnf, last);
        if (cur && cur != last) ReleaseIfUnheld(cnf, cur);
        if (prev && prev != last && prev != cur) ReleaseIfUnheld(cnf, prev);
    }
}

// A learned literal flips the value the variable has now.
static inline AisType AisTypeBySign(const Cnf *cnf, const Var *v) {
    return IvsEntryOf(cnf, v)->lit > 0 ? aisRelistNegative : aisRelistPositive;
}

// The result -1 for literal 0 lies below every stack position.
static inline int32_t StackPosOfLit(Cnf *cnf, int32_t lit) {
    return lit ? VarOf(cnf, lit)->ivsPos : -1;
}

// B sits at or below the second-branch decision that was newest when A was pushed.
static inline bool AtOrBelowFlipAtPush(Cnf *cnf, const Var *A, const Var *B) {
    // A lastD2Lit of 0 means there was no such decision, and the answer is then no.
    const int32_t d2 = WarmOf(cnf, A)->lastD2Lit;
    return d2 && B->ivsPos <= StackPosOfLit(cnf, d2);
}

bool IfAddToAis(Cnf *cnf, int32_t a, int32_t b) {
    Var *A = VarOf(cnf, a);
    Var *B = VarOf(cnf, b);
    const uint32_t d12 = statD1 | statD2;
    if (A->stat & d12) {
        // ivsSlot is one more than the entry index: B in slot 5 is entry 4, and it is refused when
        // A's prevDec is 4, that is, when B is the decision directly before A.
        if (B->stat & d12) return (B->ivsSlot - 1) != IvsEntryOf(cnf, A)->prevDec;
        if (B->stat & statConf) {
            int32_t prevD = IvsEntryOf(cnf, A)->prevD;
            return prevD >= 0 && B->ivsPos <= EntryVar(cnf, prevD)->ivsPos;
        }
        return (B->stat & statAis) != 0;
    }
    if (A->stat & statConf) {
        if (B->stat & (d12 | statAis)) return true;
        if (B->stat & statConf) return AtOrBelowFlipAtPush(cnf, A, B);
        return false;
    }
    if (A->stat & statAis) {
        if (B->stat & (statD1 | statConf)) return true;
        // The one second-branch decision refused is the one that was newest when A was pushed.
        if (B->stat & statD2) return LitVar(WarmOf(cnf, A)->lastD2Lit) != LitVar(b);
        if (B->stat & statAis) return AtOrBelowFlipAtPush(cnf, A, B);
    }
    return false;
}

// ivsPos of the variable of cell len-2 of a reason clause, -1 for none.
static inline int32_t ReasonKeepPos(Cnf *cnf, CCBox *last) {
    return last ? VarOf(cnf, (last - 1)->lit)->ivsPos : -1;
}

// lit's variable must still be on the stack with its old kind, since stat and the old aisType
// choose the case.
void UpdateAddImplStInfo(Cnf *cnf, CCBox *rec, int32_t lit) {
    Var *R = VarOf(cnf, lit);
    if (!rec) {
        uint32_t old = R->aisType;
        R->aisType = (R->stat & statAis) ? aisReasonReplaced : AisTypeBySign(cnf, R);
        if ((R->stat & statAis) || ((R->stat & statD2) && old != aisPushedDecision)) {
            // The old reason goes into aisPrevCls before aisCls is cleared below. In the other
            // order the clearing could free it.
            SetAisPrevCls(cnf, R, ColdOf(cnf, R)->aisCls);
            cnf->keptAisConf = ColdOf(cnf, R)->aisCls;
            cnf->keepConfsFromIvsPos = ReasonKeepPos(cnf, ColdOf(cnf, R)->aisCls);
        }
        SetAisCls(cnf, R, nullptr);
        return;
    }
    CCBox *sCell = rec - 1;
    if (!IfAddToAis(cnf, lit, sCell->lit)) return;
    // These kinds have no earlier reason to weigh, so rec is taken directly.
    if ((R->stat & statD1) || ((R->stat & statD2) && R->aisType == aisPushedDecision) ||
        (R->stat & statConf)) {
        R->aisType = AisTypeBySign(cnf, R);
        SetAisCls(cnf, R, rec);
        return;
    }
    if (!(R->stat & (statD2 | statAis))) return;
    // Of two reasons, keep the one that stays asserting through more backtracking.
    CCBox *oldReason = ColdOf(cnf, R)->aisCls;
    // A missing old reason gives -1, so a unit wins over a clause: it needs no other literal to
    // stay assigned.
    int32_t p = ReasonKeepPos(cnf, oldReason);
    int32_t q = VarOf(cnf, sCell->lit)->ivsPos;
    cnf->keptAisConf = oldReason;
    // The smaller position wins. With p = 12 and q = 40, backtracking to 20 unassigns rec's second
    // literal but not the old one's, so the old reason stays and rec becomes the spare in
    // aisPrevCls.
    if (q > p) {
        cnf->keepConfsFromIvsPos = q;
        SetAisPrevCls(cnf, R, rec);
    } else if (q < p) {
        cnf->keepConfsFromIvsPos = p;
        SetAisPrevCls(cnf, R, oldReason);
        // A plain store is enough, as aisPrevCls already holds the old reason and nothing can be
        // released.
        ColdOf(cnf, R)->aisCls = rec;
        R->aisType = (R->stat & statAis) ? aisReasonReplaced : AisTypeBySign(cnf, R);
    } else {
        cnf->keepConfsFromIvsPos = p;
        if (R->stat & statD2) R->aisType = aisPushedDecision;
        SetAisPrevCls(cnf, R, rec);
    }
}

// In these four helpers the flag in the cell mirrors its list membership, so link and flag must
// change together.
static inline void LinkDecisionRecordMember(Cnf *cnf, Var *w, CCBox *cell) {
    InsCCIntoLstBeg(cnf, &ColdOf(cnf, w)->d1ConfLst, cell, GetD1ArrFromCC);
    cell->bits2 |= ccInD1Lst;
}
static inline void UnlinkDecisionRecordMember(Cnf *cnf, Var *w, CCBox *cell) {
    RemCCFromLst(cnf, &ColdOf(cnf, w)->d1ConfLst, cell, GetD1ArrFromCC);
    cell->bits2 &= uint8_t(~ccInD1Lst);
}
static inline void LinkUsedConflictMember(Cnf *cnf, Var *w, CCBox *cell) {
    InsCCIntoLstBeg(cnf, &ColdOf(cnf, w)->delUsedConfLst, cell, GetDelUsedConf);
    cell->bits2 |= ccInDelUsedLst;
}
static inline void UnlinkUsedConflictMember(Cnf *cnf, Var *w, CCBox *cell) {
    RemCCFromLst(cnf, &ColdOf(cnf, w)->delUsedConfLst, cell, GetDelUsedConf);
    cell->bits2 &= uint8_t(~ccInDelUsedLst);
}
static inline void DecrementDownToZero(uint32_t *counter) {
    if (*counter) --*counter;
}

// Only a reason of kind ccKindNotConflict qualifies, so a record still on the added-clause list is
// not appended again. The append gives it a new, highest confSeq.
void RecreateConfOfAISVarIfNeeded(Cnf *cnf, int32_t var) {
    Var *v = &cnf->vars[var];
    CCBox *c = ColdOf(cnf, v)->aisCls;
    if (!c || (c->bits & ccKindMask) != ccKindNotConflict || v->confsInvolved == 0 ||
        (c->bits2 & (ccFromIvs | ccFirstUip)))
        return;
    InsToEndOfConfLst(cnf, c);
    CCBox *first = FirstCell(c);
    bool passed = false;
    for (CCBox *cell = first; cell <= c; ++cell) {
        Var *w = VarOf(cnf, cell->lit);
        if (cell->bits & ccDelUsedConfOwner) {
            if (!(cell->bits2 & ccInDelUsedLst)) LinkUsedConflictMember(cnf, w, cell);
            passed = true;
        }
        // Counts from the owner cell upwards. With five cells and the owner at index 2,
        // usedConfsNum rises for cells 2 to 4 and confsInvolved for all five.
        if (passed) WarmOf(cnf, w)->usedConfsNum++;
        w->confsInvolved++;
        if (*D1EmergOrd(cell) != -1 && !(cell->bits2 & ccInD1Lst)) {
            LinkDecisionRecordMember(cnf, w, cell);
            WarmOf(cnf, w)->d1ConfsNum++;
        }
    }
    cnf->stamp++;
    c->bits = uint8_t((c->bits & ~ccKindMask) | ccKindConflictAndOwned);
}

// The conflict part of a record is gone; a clause part keeps it alive.
static void DropConflictPart(Cnf *cnf, CCBox *last) {
    // The old kind is read before it is overwritten, and the new kind must be in place before the
    // release, which refuses any other.
    bool hadClause = (last->bits & ccKindMask) == ccKindConflictAndOwned;
    last->bits = uint8_t((last->bits & ~ccKindMask) | ccKindNotConflict);
    if (!hadClause) ReleaseIfUnheld(cnf, last);
}

// Undoes the counts and links cell by cell, relying on cells standing in rising stack order. With
// maxPos 10 and positions 3, 8 and 12, the first two are handled and the third ends the loop.
void DelConfFromAddedCCList(Cnf *cnf, CCBox *rec, int32_t maxPos) {
    RemFromConfLst(cnf, rec);
    CCBox *cell = FirstCell(rec);
    bool passed = false;
    for (; cell <= rec; ++cell) {
        Var *w = VarOf(cnf, cell->lit);
        if (!(w->stat & statOnIvs) || w->ivsPos >= maxPos) break;
        if (cell->bits & ccDelUsedConfOwner) {
            if (cell->bits2 & ccInDelUsedLst) UnlinkUsedConflictMember(cnf, w, cell);
            passed = true;
        }
        DecrementDownToZero(&w->confsInvolved);
        if (passed) DecrementDownToZero(&WarmOf(cnf, w)->usedConfsNum);
        if (cell->bits2 & ccInD1Lst) {
            DecrementDownToZero(&WarmOf(cnf, w)->d1ConfsNum);
            UnlinkDecisionRecordMember(cnf, w, cell);
        }
    }
    // The owner cell may lie beyond the stop. Its link is still removed, or the owner's
    // delUsedConfLst would keep a record without a conflict part, but no count is lowered.
    if (!passed) {
        for (; cell <= rec; ++cell) {
            if (!(cell->bits & ccDelUsedConfOwner)) continue;
            if (cell->bits2 & ccInDelUsedLst)
                UnlinkUsedConflictMember(cnf, VarOf(cnf, cell->lit), cell);
            break;
        }
    }
    DropConflictPart(cnf, rec);
}

void DelCCsNotIncAISLeave(Cnf *cnf, uint64_t fromSeq, uint64_t toSeq) {
    // Both bounds are exclusive, so 7 and 8 leave nothing between them.
    if (fromSeq + 1 >= toSeq) return;
    Ivs *ivs = cnf->ivs;
    // Without such an entry the limit is 0, and DelConfFromAddedCCList then lowers no counts.
    int32_t lim = ivs->lastD >= 0 ? EntryVar(cnf, ivs->lastD)->ivsPos : 0;
    // The list is in confSeq order: walk back from the tail to fromSeq.
    for (CCBox *e = cnf->addedCCTail; e;) {
        uint64_t seq = TrailerOf(e)->confSeq;
        if (seq <= fromSeq) break;
        // Read before the deletion, which may free e and its links.
        CCBox *prev = GetAddedCCList(e)->prev;
        assert(!prev || TrailerOf(prev)->confSeq < seq);
        if (seq < toSeq) {
            Var *w = VarOf(cnf, e->lit);
            bool aisOwner = (w->stat & statAis) ||
                            ((w->stat & statImplied) && w->aisType == aisImpliedOpposite);
            // Besides keptAisConf, a reason in use is spared when its variable lies above lim, at
            // or below keepConfsFromIvsPos, and still takes part in conflicts.
            bool spared = e == cnf->keptAisConf ||
                          (aisOwner && w->ivsPos > lim && ColdOf(cnf, w)->aisCls == e &&
                           w->ivsPos <= cnf->keepConfsFromIvsPos && w->confsInvolved != 0);
            if (!spared) DelConfFromAddedCCList(cnf, e, lim);
        }
        e = prev;
    }
}

// The member can be any cell of its record, hence LastCell. Unlinking it first makes the loop
// advance even when the record has already lost its conflict part.
void DelUsedConfsFromList(Cnf *cnf, int32_t var) {
    Var *v = &cnf->vars[var];
    while (CCBox *el = ColdOf(cnf, v)->delUsedConfLst) {
        UnlinkUsedConflictMember(cnf, v, el);
        CCBox *last = LastCell(el);
        if ((last->bits & ccKindMask) == ccKindNotConflict) continue;
        // The record leaves the added-clause list first, since dropping its conflict part may free
        // the block.
        RemFromConfLst(cnf, last);
        DropConflictPart(cnf, last);
    }
}

// Takes a watched or parked clause out of the watch lists or its bot2Lst.
static void Unwatch(Cnf *cnf, CCBox *head, CCBox *last) {
    if (last->bits2 & ccInBot2) {
        CCBox *el = last - 1;
        RemCCFromLst(cnf, &ColdOf(cnf, VarOf(cnf, el->lit))->bot2Lst, el, Bot2FromCcBox);
    } else {
        // A watched clause has two entries, one for the head cell and one for the cell whose index
        // the head's nextInd gives. Both are filed under head.
        RemWCCBoxFromVarsWList(cnf, head, head);
        RemWCCBoxFromVarsWList(cnf, FirstCell(head) + head->nextInd, head);
    }
    WatchRelease(cnf, last);
    last->bits2 &= uint8_t(~(ccWatched | ccInBot2));
}

// A clause that is also a conflict record becomes ccKindConflictOnly, and its block then lasts
// until DropConflictPart runs.
void DelClssFromList(Cnf *cnf, int32_t var) {
    Var *v = &cnf->vars[var];
    while (CCBox *e = ColdOf(cnf, v)->delClsLst) {
        CCBox *last = LastCell(e);
        if (last->bits2 & ccWatched) Unwatch(cnf, e, last);
        RemCCFromLst(cnf, &ColdOf(cnf, v)->delClsLst, e, GetDelCls);
        // ReleaseIfUnheld treats this flag as a holder, so it is cleared first.
        last->bits &= uint8_t(~ccInDelCls);
        if ((last->bits & ccKindMask) == ccKindConflictAndOwned)
            last->bits = uint8_t((last->bits & ~ccKindMask) | ccKindConflictOnly);
        else
            ReleaseIfUnheld(cnf, last);
    }
}

// Unlinks every cell membership of the block and frees it.
static void FreeRecordedClause(Cnf *cnf, CCBox *last) {
    CCBox *first = FirstCell(last);
    // A membership left behind would make a list run through a block that the arena hands out
    // again.
    for (CCBox *cell = first; cell <= last; ++cell) {
        if (cell->bits2 & ccInD1Lst) UnlinkDecisionRecordMember(cnf, VarOf(cnf, cell->lit), cell);
        if (cell->bits2 & ccInDelUsedLst)
            UnlinkUsedConflictMember(cnf, VarOf(cnf, cell->lit), cell);
    }
    // DelCCsNotIncAISLeave compares this pointer with list members, and a new record in the reused
    // block would match it by mistake.
    if (cnf->keptAisConf == last) cnf->keptAisConf = nullptr;
    // The proof calls take the clause itself, so they come before its block is given back.
    if (cnf->proof) {
        ProofDeleteRecorded(cnf, last);
        if (last->bits & ccRecordBit) ProofForgetConditional(cnf, last);
    }
    FreeRecordedBlock(cnf, last);
}

bool ReleaseIfUnheld(Cnf *cnf, CCBox *last) {
    if ((last->bits & ccKindMask) != ccKindNotConflict) return false;
    if ((last->bits2 & (ccWatched | ccInRfais | ccInBot2)) || (last->bits & ccInDelCls))
        return false;
    // Only the last cell's variable can name the clause as its reason, so no other literal is
    // checked.
    Var *a = VarOf(cnf, last->lit);
    if (ColdOf(cnf, a)->aisCls == last || ColdOf(cnf, a)->aisPrevCls == last) return false;
    // Compared by first cell, so it does not matter which cell of the block the reason refers to.
    if (!VarIsFree(a) && a->reason && FirstCell(ReasonOf(cnf, a)) == FirstCell(last)) return false;
    FreeRecordedClause(cnf, last);
    return true;
}
