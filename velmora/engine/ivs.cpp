/*
 * Keeps the stack of assigned variables, whose entries chain the decisions of each kind through
 * prev indices. IVSPush takes a literal out of the priority queue, records its position and level,
 * and resets its per-assignment counters. The two IVSDelTill functions pop back to a decision,
 * return each variable to the queue and hand it to the callback for its kind, then restore the
 * chain heads from the popped entry. The Unimply functions are such callbacks and differ in what
 * they keep for a later push. In prepush mode assignments bypass this stack and wait on prepushSt.
 */
#include "ivs.h"
#include "alloc.h"

#include <climits>
#include <cstdlib>

#include "ais.h"
#include "heuristic.h"
#include "prooftree.h"
#include "watch.h"

Ivs *IVSCreate(int32_t size) {
    Ivs *ivs = static_cast<Ivs *>(XCalloc(1, sizeof(Ivs)));
    ivs->entries = static_cast<IvsEntry *>(XCalloc(size > 0 ? size : 1, sizeof(IvsEntry)));
    ivs->size = size;
    // The chain heads are indices, so -1 means no such entry. The counters start at 0 from the
    // zeroed allocation, and the array is never enlarged afterwards.
    ivs->top = ivs->lastD1 = ivs->lastD = ivs->lastD2 = ivs->lastDec = -1;
    return ivs;
}

void IVSDestroy(Ivs *ivs) {
    if (!ivs) return;
    free(ivs->entries);
    free(ivs);
}

void ClearD1ConfLst(Cnf *cnf, Var *v) {
    VarCold *vc = ColdOf(cnf, v);
    // Each removal moves the list head, so the loop rereads it until it is NULL. The records
    // themselves are not deleted here, they only lose their membership.
    while (CCBox *el = vc->d1ConfLst) {
        RemCCFromLst(cnf, &vc->d1ConfLst, el, GetD1ArrFromCC);
        el->bits2 &= uint8_t(~ccInD1Lst);
    }
}

// The D2 test: replay the records of the first branch only while they are
// few per conflict since the first-branch push.
static bool ChecksRecordsAfterFlip(const Cnf *cnf, const Var *v) {
    // Both counts must still be those of the first branch, so IVSPush calls this before it zeroes
    // confsInvolved. With 3 records and 20 conflicts since the first-branch push the ratio is
    // 0.15, which passes if notCheckConfsFrom is 0.2. Zero conflicts are turned away before the
    // division.
    if (WarmOf(cnf, v)->d1ConfsNum != v->confsInvolved) return false;
    uint32_t confs = cnf->confsNum - ColdOf(cnf, v)->confsNumAtPush;
    if (confs == 0) return false;
    return double(WarmOf(cnf, v)->d1ConfsNum) / double(confs) < cnf->notCheckConfsFrom;
}

// The opening of a push and of a prepush: takes *lit out of the priority
// queue, or for the decision marker the queue's best literal, which becomes
// a first-branch decision (held back from the stack when prepushed).
// Returns its record, NULL when no variable is left to decide on.
static Var *TakeFromPQ(Cnf *cnf, int32_t *lit, bool prepush) {
    // A given literal already has its status, reason and layer from PrepVarToImpl; only the
    // decision marker needs them set here.
    if (*lit != kDecisionMarker) {
        PQRemVar(cnf, cnf->pq, *lit);
        return VarOf(cnf, *lit);
    }
    *lit = PQRemMaxVar(cnf, cnf->pq, GetLitsVal);
    if (*lit == 0) return nullptr;
    Var *v = VarOf(cnf, *lit);
    const uint32_t value = *lit > 0 ? statTrue : statFalse;
    SetStat(cnf, v, (prepush ? statOnIvs : statUnset) | statD1 | value);
    SetReason(cnf, v, nullptr);
    // Layers of held-back assignments are never read; keep them small.
    v->layer = prepush ? 0 : NextDecLayer(cnf);
    return v;
}

int32_t IVSPush(Cnf *cnf, Ivs *ivs, int32_t lit) {
    assert(ivs->top == int32_t(ivs->num) - 1);
    Var *v = TakeFromPQ(cnf, &lit, false);
    if (!v) return 0;
    assert(int32_t(ivs->num) < ivs->size && !(v->stat & statOnIvs));
    VarWarm *vw = WarmOf(cnf, v);
    // Read before the push can make this variable the newest D2 decision itself.
    vw->lastD2Lit = ivs->lastD2 >= 0 ? ivs->entries[ivs->lastD2].lit : 0;
    v->pushStamp = cnf->stamp;
    // Positions count from 1 while entries are indexed from 0: the first push gives ivsPos 1, top
    // 0 and ivsSlot 1. That leaves ivsSlot 0 free to mean off the stack.
    v->ivsPos = int32_t(++ivs->num);
    v->stat = (v->stat & ~statUnset) | statOnIvs;
    IvsEntry *e = &ivs->entries[++ivs->top];
    e->lit = lit;
    v->ivsSlot = ivs->top + 1;

    // These four kinds open a new level; anything else joins the current one and can only raise
    // its highest layer.
    if (v->stat & (statD1 | statD2 | statConf | statAis)) {
        VarCold *vc = ColdOf(cnf, v);
        e->prevDec = ivs->lastDec;
        ivs->lastDec = ivs->top;
        v->lvl = ++ivs->lvl;
        cnf->lvlMaxLayer[ivs->lvl] = v->layer;
        cnf->layers[v->layer] = 0;
        if (v->stat & statD1) {
            e->prevD = ivs->lastD;
            e->prevD1 = ivs->lastD1;
            ivs->lastD1 = ivs->lastD = ivs->top;
            ivs->dNum++;
            ivs->d1Num++;
            vc->addedCCTailAtD1 = ConfSeqOf(cnf->addedCCTail);
            vc->confsNumAtPush = cnf->confsNum;
            // Counts the D1 decisions below the first D2 one. After D1, D1, D2, D1 it is 2, and
            // popping the last D1 leaves it at 2 because d2Num is still 1.
            if (ivs->d2Num == 0) ivs->d1NumNoD2++;
            if (cnf->proof) ProofNoteFirstBranchPush(cnf, ivs->top);
        } else if (v->stat & statD2) {
            e->prevD = ivs->lastD;
            e->prevD2 = ivs->lastD2;
            ivs->lastD2 = ivs->lastD = ivs->top;
            ivs->dNum++;
            ivs->d2Num++;
            vc->addedCCTailAtD2 = ConfSeqOf(cnf->addedCCTail);
            vc->chkConfsNum = 0;
            vc->chkConf = vc->chkCursor = nullptr;
            // Has to run before confsInvolved is zeroed further down, as does the copy into
            // confsInvolvedAtD2.
            if (ChecksRecordsAfterFlip(cnf, v)) {
                vc->ifChkConfs = 1;
                cnf->d2ConfsChk++;
                vc->addedCCTailAtChk = ConfSeqOf(cnf->addedCCTail);
                if (uint32_t(v->ivsPos) < cnf->d2ConfsChkMinImplLvl)
                    cnf->d2ConfsChkMinImplLvl = uint32_t(v->ivsPos);
            } else {
                vc->ifChkConfs = 0;
                cnf->d2ConfsNotChk++;
            }
            vc->confsInvolvedAtD2 = v->confsInvolved;
        }
        // A D2 push keeps d1ConfLst and d1ConfsNum, since the records of the first branch are what
        // gets replayed. Any other decision starts with an empty list.
        if (!(v->stat & statD2)) {
            ClearD1ConfLst(cnf, v);
            v->aisType = aisPushedDecision;
            vw->d1ConfsNum = 0;
        }
        vw->usedConfsNum = 0;
        v->confsInvolved = 0;
        // Comes after the general assignment above, which would otherwise overwrite it.
        if (v->stat & statAis) v->aisType = aisPushedFromSet;
    } else {
        vw->d1ConfsNum = vw->usedConfsNum = v->confsInvolved = 0;
        v->lvl = ivs->lvl;
        if (v->layer > cnf->lvlMaxLayer[ivs->lvl]) cnf->lvlMaxLayer[ivs->lvl] = v->layer;
        if (v->aisType != aisNotListed) {
            // An implied variable that was listed leaves the list while assigned. If its sign
            // differs from the listed literal, Imply sees aisImpliedOpposite and reports
            // aisContrConf.
            v->aisType = v->aisNode.lit == lit ? aisImpliedSame : aisImpliedOpposite;
            UnlinkAisNode(cnf, LitVar(lit));
        }
    }
    // Follows the stack only while it holds no D1 or D2 decision, and so marks the part below the
    // first of them. PrePushGetVarsInConf_ skips variables at or under this position.
    if (ivs->dNum == 0) cnf->topIvsNum = int32_t(ivs->num);
    assert(ivs->dNum == ivs->d1Num + ivs->d2Num && ivs->lvl >= ivs->dNum);
    assert(v->ivsPos == ivs->top + 1 && v->ivsSlot == ivs->top + 1);
    cnf->nodesNum++;
    return lit;
}

static inline void CallUnimply(UnimplyFn fn, Cnf *cnf, int32_t var) {
    if (!fn) abort(); // a caller promised this kind could not be popped
    fn(cnf, var);
}

// Pops the entries from the top down to index stop.
static int32_t PopDownTo(Cnf *cnf, Ivs *ivs, int32_t stop, UnimplyFn d1Fn, UnimplyFn d2Fn,
                         UnimplyFn aisFn, UnimplyFn chkFn, UnimplyFn otherFn) {
    assert(stop >= 0 && stop <= ivs->top && ivs->top == int32_t(ivs->num) - 1);
    int32_t lit = 0;
    // Goes from the newest entry down, so counters such as d2Num have their push-time values again
    // when each entry is undone. Popped entries stay readable in the array, which lets the callers
    // fetch the prev links afterwards. The result is the literal at stop.
    for (int32_t i = ivs->top; i >= stop; --i) {
        ivs->num--;
        lit = ivs->entries[i].lit;
        int32_t var = LitVar(lit);
        Var *v = &cnf->vars[var];
        assert(v->ivsSlot == i + 1 && (v->stat & statOnIvs));
        PQAddVar(cnf, cnf->pq, var, GetLitsVal, GetVarsSign);
        // Copied before the callback, which resets the status to statUnset.
        uint32_t stat = v->stat;
        if (!(stat & (statD1 | statD2 | statConf | statAis))) {
            CallUnimply(otherFn, cnf, var);
            continue;
        }
        ivs->lvl--;
        if (stat & (statD1 | statD2)) {
            ivs->dNum--;
            if (stat & statD1) {
                ivs->d1Num--;
                if (ivs->d2Num == 0) ivs->d1NumNoD2--;
                CallUnimply(d1Fn, cnf, var);
            } else {
                ivs->d2Num--;
                CallUnimply(d2Fn, cnf, var);
            }
        } else {
            CallUnimply((stat & statAis) ? aisFn : chkFn, cnf, var);
        }
    }
    ivs->top = int32_t(ivs->num) - 1;
    assert(ivs->dNum == ivs->d1Num + ivs->d2Num && ivs->lvl >= ivs->dNum);
    return lit;
}

int32_t IVSDelTillLastDecVar(Cnf *cnf, Ivs *ivs, UnimplyFn d1Fn, UnimplyFn d2Fn, UnimplyFn aisFn,
                             UnimplyFn chkFn, UnimplyFn otherFn) {
    int32_t stop = ivs->lastD;
    if (stop < 0) return 0;
    assert(EntryVar(cnf, stop)->stat & (statD1 | statD2));
    int32_t lit = PopDownTo(cnf, ivs, stop, d1Fn, d2Fn, aisFn, chkFn, otherFn);
    const IvsEntry *e = &ivs->entries[stop];
    // Decisions of the other two kinds may lie above stop; taking prevDec from the entry at stop
    // skips them all at once.
    ivs->lastDec = e->prevDec;
    if (ivs->lastD1 == stop)
        ivs->lastD1 = e->prevD1;
    else
        ivs->lastD2 = e->prevD2;
    ivs->lastD = e->prevD;
    return lit;
}

int32_t IVSDelTillLastConfPartVar(Cnf *cnf, Ivs *ivs, UnimplyFn d1Fn, UnimplyFn d2Fn,
                                  UnimplyFn aisFn, UnimplyFn chkFn, UnimplyFn otherFn) {
    int32_t stop = ivs->lastDec;
    if (stop < 0) return 0;
    assert(EntryVar(cnf, stop)->stat & (statD1 | statD2 | statConf | statAis));
    // A D1 or D2 decision is also the head of the lastD chain and of its own kind's chain, so the
    // other function must restore those too.
    if (stop == ivs->lastD)
        return IVSDelTillLastDecVar(cnf, ivs, d1Fn, d2Fn, aisFn, chkFn, otherFn);
    int32_t lit = PopDownTo(cnf, ivs, stop, d1Fn, d2Fn, aisFn, chkFn, otherFn);
    ivs->lastDec = ivs->entries[stop].prevDec;
    return lit;
}

// Common to every unassignment: the variable is free again.
static Var *UnimplyCommon(Cnf *cnf, int32_t var) {
    Var *v = &cnf->vars[var];
    cnf->layers[v->layer] = 0;
    SetStat(cnf, v, statUnset);
    v->ivsSlot = 0;
    RemFromAisOnUnimply(cnf, var);
    return v;
}

// The shared tail of a full undo. UnimplyChangeSide runs only its last step.
static void UnimplyLists(Cnf *cnf, int32_t var) {
    DelUsedConfsFromList(cnf, var);
    InsIntoWListsOnBot2Unimply(cnf, var);
    DelClssFromList(cnf, var);
}

// Lists again a literal learned for this variable, or forgets its role.
static void RelistOrForgetAis(Cnf *cnf, Var *v, int32_t var) {
    // The two relist types carry the sign of the literal to list, and a waiting variable keeps its
    // role. Every other type is reset.
    switch (v->aisType) {
    case aisRelistPositive:
        PushIntoAddImplSt(cnf, var);
        break;
    case aisRelistNegative:
        PushIntoAddImplSt(cnf, -var);
        break;
    case aisWaiting:
        break;
    default:
        v->aisType = aisNotListed;
    }
}

// aisReasonReplaced: the reason that was replaced gives way to the current one.
static void MoveRfaisRegistration(Cnf *cnf, Var *v) {
    if (CCBox *prev = ColdOf(cnf, v)->aisPrevCls) {
        // The registration hangs on the cell just before the clause cell, in the list of that
        // cell's variable, while the ccInRfais flag sits on the clause cell itself. Testing the
        // flag keeps a cell from being removed or inserted twice.
        CCBox *el = prev - 1;
        if (prev->bits2 & ccInRfais) {
            RemCCFromLst(cnf, &ColdOf(cnf, VarOf(cnf, el->lit))->rfaisLst, el, RfaisFromCcBox);
            prev->bits2 &= uint8_t(~ccInRfais);
        }
    }
    if (CCBox *cur = ColdOf(cnf, v)->aisCls) {
        CCBox *el = cur - 1;
        if (!(cur->bits2 & ccInRfais)) {
            InsCCIntoLstBeg(cnf, &ColdOf(cnf, VarOf(cnf, el->lit))->rfaisLst, el, RfaisFromCcBox);
            cur->bits2 |= ccInRfais;
        }
    }
}

// Leaves confsInvolved, d1ConfLst and the two remaining UnimplyLists steps alone, so that a
// following D2 push can still judge and replay the first branch's records.
void UnimplyChangeSide(Cnf *cnf, int32_t var) {
    UnimplyCommon(cnf, var);
    DelClssFromList(cnf, var);
}

// Drops the aisType whatever it was, unlike UnimplyConfVar, which may list the literal again. The
// d1ConfLst is left in place and is cleared by the next push that is not a D2 one.
void UnimplyD1Var(Cnf *cnf, int32_t var) {
    Var *v = UnimplyCommon(cnf, var);
    v->confsInvolved = 0;
    v->aisType = aisNotListed;
    UnimplyLists(cnf, var);
}

// A D2 decision is undone like a conflict-check one, and its records of the
// first branch are let go.
void UnimplyD2Var(Cnf *cnf, int32_t var) {
    UnimplyConfVar(cnf, var);
    ClearD1ConfLst(cnf, &cnf->vars[var]);
}

void UnimplyD2VarDelRemD1Confs(Cnf *cnf, int32_t var) {
    Var *v = &cnf->vars[var];
    int32_t maxPos = EntryVar(cnf, cnf->ivs->lastD)->ivsPos;
    for (CCBox *el = ColdOf(cnf, v)->d1ConfLst; el;) {
        // The successor is read first because the deletion below may take el off the list.
        CCBox *next = GetD1ArrFromCC(el)->next;
        CCBox *last = LastCell(el);
        // Records whose conflict part is already gone stay as clauses.
        if ((last->bits & ccKindMask) != ccKindNotConflict)
            DelConfFromAddedCCList(cnf, last, maxPos);
        el = next;
    }
    // Must follow the loop, since it empties the list being walked.
    UnimplyD2Var(cnf, var);
}

void UnimplyConfVar(Cnf *cnf, int32_t var) {
    Var *v = UnimplyCommon(cnf, var);
    v->confsInvolved = 0;
    RelistOrForgetAis(cnf, v, var);
    UnimplyLists(cnf, var);
}

void UnimplyAisVar(Cnf *cnf, int32_t var) {
    Var *v = UnimplyCommon(cnf, var);
    v->confsInvolved = 0;
    UnimplyLists(cnf, var);
    // The old type is tested before aisWaiting overwrites it below.
    if (v->aisType == aisReasonReplaced) MoveRfaisRegistration(cnf, v);
    cnf->aisNext = var;
    v->aisType = aisWaiting;
    // Its reason may have been replaced while it was assigned.
    if (v->reason) {
        // The clause can be found only while the reason is set, and it is put up for release only
        // after the variable has let go of it.
        CCBox *reasonLast = LastCell(ReasonOf(cnf, v));
        SetReason(cnf, v, nullptr);
        ReleaseIfUnheld(cnf, reasonLast);
    }
}

void UnimplyOtherVars(Cnf *cnf, int32_t var) {
    Var *v = UnimplyCommon(cnf, var);
    v->confsInvolved = 0;
    switch (v->aisType) {
    case aisReasonReplaced:
        MoveRfaisRegistration(cnf, v);
        LinkAisNodeAtFront(cnf, var);
        break;
    case aisImpliedSame:
    case aisImpliedOpposite:
        // Puts back the node that IVSPush unlinked when the variable was implied.
        LinkAisNodeAtFront(cnf, var);
        break;
    default:
        RelistOrForgetAis(cnf, v, var);
    }
    UnimplyLists(cnf, var);
}

// In prepush mode assignments wait on a side stack until a conflict shows
// which decisions matter (PushD1Block).
int32_t IVSPushOrPrepush(Cnf *cnf, int32_t lit) {
    if (!cnf->ifPrepushNow) return IVSPush(cnf, cnf->ivs, lit);
    Var *v = TakeFromPQ(cnf, &lit, true);
    if (!v) return 0;
    // INT_MAX lies above topIvsNum, so PrePushGetVarsInConf_ does not skip held-back variables.
    // They get no stack entry or ivsSlot, so PopDownTo never meets them; PushD1Block or
    // RequeuePrepushed has to release them.
    v->ivsPos = INT_MAX;
    v->pushStamp = cnf->stamp;
    v->stat = (v->stat & ~statUnset) | statOnIvs;
    Push(cnf->prepushSt, lit);
    return lit;
}
