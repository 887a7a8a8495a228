#include "record.h"

#include <climits>
#include <cstdlib>

#include "ais.h"
#include "heuristic.h"
#include "proof.h"
#include "prooftree.h"
#include "uip.h"
#include "watch.h"

static inline bool InConflictCone(const Cnf *cnf, int32_t var) {
    return cnf->confMarks[var] == int32_t(cnf->stamp + 1);
}

// Visits one clause of the cone: collects the variables it depends on
// directly and leaves on coneSt those whose reasons still have to be visited.
static void VisitConeClause(Cnf *cnf, CCBox *any) {
    CCBox *first = FirstCell(any);
    CCBox *last = first + HeaderOf(any)->len - 1;
    if ((cnf->flags & flagAddClsAftConfChk) && (last->bits & ccRecordBit)) {
        int32_t owner = LitVar(*GetDelClsLit(last));
        if (cnf->delClsOwnerVar == 0 ||
            cnf->vars[owner].ivsPos > cnf->vars[cnf->delClsOwnerVar].ivsPos)
            cnf->delClsOwnerVar = owner;
        if (cnf->proof) ProofConeThrough(cnf, last);
    }
    const int32_t mark = int32_t(cnf->stamp + 1);
    for (CCBox *d = first; d <= last; ++d) {
        int32_t w = LitVar(d->lit);
        Var *W = &cnf->vars[w];
        if (cnf->confMarks[w] == mark) continue;
        if (W->ivsPos <= cnf->topIvsNum) {
            cnf->confMarks[w] = mark;
            continue;
        }
        if (W->reason && FirstCell(ReasonOf(cnf, W)) != first) {
            Push(cnf->coneSt, w);
            continue;
        }
        W->confsInvolved++;
        cnf->confMarks[w] = mark;
        IncrHeur(cnf, IvsEntryOf(cnf, W)->lit, 1);
        if (W->ivsPos < cnf->confMinIvsPos) cnf->confMinIvsPos = W->ivsPos;
    }
}

// The cone is walked with an explicit stack: implication chains can be as
// long as the number of variables.
static void GetVarsInConf_(Cnf *cnf, CCBox *cell) {
    Stack *st = cnf->coneSt;
    EmptyStack(st);
    VisitConeClause(cnf, cell);
    while (!IsEmpty(st)) {
        int32_t w = Pop(st);
        if (!InConflictCone(cnf, w)) VisitConeClause(cnf, ReasonOf(cnf, &cnf->vars[w]));
    }
}

void GetVarsInConf(Cnf *cnf, CCBox *cell) {
    cnf->confMinIvsPos = INT_MAX;
    cnf->delClsOwnerVar = 0;
    if (cnf->proof) ProofConeBegin(cnf);
    GetVarsInConf_(cnf, cell);
}

CCBox *RecClsAndConf(Cnf *cnf, bool *ifCls) {
    return RecClsAndConf_(cnf, false, 0, ifCls);
}

CCBox *RecConf(Cnf *cnf, int32_t lit) {
    bool ignored;
    return RecClsAndConf_(cnf, true, lit, &ignored);
}

static inline void SetKind(CCBox *last, uint8_t kind) {
    last->bits = uint8_t((last->bits & ~ccKindMask) | kind);
}

// A literal of the cone's premises that the record's proof clause already
// has: the negation of a marked decision-like assignment above the top.
static bool WrittenWithRecord(Cnf *cnf, int32_t lit, int32_t concluded) {
    const Var *v = VarOf(cnf, lit);
    return lit == concluded || (InConflictCone(cnf, VarIndex(cnf, v)) &&
                                v->ivsPos > cnf->topIvsNum && IvsEntryOf(cnf, v)->lit == -lit);
}

// The clause of a record goes to the proof when it is a fact. A record cut
// short at maxConfLen is no clause: the proof gets the clause of the whole
// cone instead, the record's literals and the negations of the older marked
// decisions from entry cutAt down. A record whose cone passed through
// conditional clauses is a fact together with their premises, which its
// proof clause adds. Either way the branch lemmas learn what the conflict
// rests on.
static void ProofRecord(Cnf *cnf, CCBox *last, int32_t cutAt, int32_t concluded) {
    Proof *p = cnf->proof;
    Ivs *ivs = cnf->ivs;
    const bool conditional = cnf->delClsOwnerVar != 0;
    const int32_t *extra;
    int32_t nExtra;
    const bool fact = ProofConePremises(cnf, conditional ? last : nullptr, &extra, &nExtra);
    const bool asIs = fact && cutAt < 0 && nExtra == 0;
    if (asIs) ProofAddRecorded(cnf, last);
    if (fact && !asIs) ProofBegin(p, false);
    for (CCBox *c = FirstCell(last); c <= last; ++c) {
        if (fact && !asIs) ProofLit(p, c->lit);
        if (c->lit != concluded) ProofNoteLit(cnf, c->lit);
    }
    for (int32_t e = cutAt; e >= 0; e = ivs->entries[e].prevDec) {
        Var *R = EntryVar(cnf, e);
        if (R->ivsPos < cnf->confMinIvsPos) break;
        if (!InConflictCone(cnf, int32_t(R - cnf->vars))) continue;
        if (fact) ProofLit(p, -ivs->entries[e].lit);
        ProofNoteLit(cnf, -ivs->entries[e].lit);
    }
    if (fact && !asIs) {
        for (int32_t k = 0; k < nExtra; ++k)
            if (!WrittenWithRecord(cnf, extra[k], concluded)) ProofLit(p, extra[k]);
        ProofEnd(p);
    }
    ProofNoteEnd(cnf);
}

CCBox *RecClsAndConf_(Cnf *cnf, bool onlyConf, int32_t lit, bool *ifCls) {
    Ivs *ivs = cnf->ivs;
    Stack *lits = cnf->clsLitsSt;
    *ifCls = true;
    uint32_t nD1 = 0;
    EmptyStack(lits);
    if (lit) {
        Push(lits, -lit);
        VarOf(cnf, lit)->d1Mark = 0;
    }
    int64_t deficit = 0; // sums up to maxClsLen per stack decision
    int32_t cnt = 0;
    int32_t cutAt = -1; // newest decision entry of the cone left out, if any
    for (int32_t e = ivs->lastDec; e >= 0; e = ivs->entries[e].prevDec) {
        Var *R = EntryVar(cnf, e);
        if (R->ivsPos < cnf->confMinIvsPos) break;
        int32_t n = ElemNum(lits);
        if (!InConflictCone(cnf, int32_t(R - cnf->vars))) {
            if (cnf->maxClsLen > n) deficit += cnf->maxClsLen - n;
            continue;
        }
        Push(lits, -ivs->entries[e].lit);
        R->d1Mark = 0;
        n++;
        if (n <= cnf->maxConfLen && R->confsInvolved - 1 == WarmOf(cnf, R)->usedConfsNum) {
            cnt = 0;
            if ((R->stat & statD1) && R->lvl != ivs->lvl) {
                R->d1Mark = 1;
                nD1++;
            }
        } else {
            cnt++;
        }
        if (n == cnf->maxClsLen && deficit < cnf->clsDensity) onlyConf = true;
        if (onlyConf && n >= cnf->maxConfLen) {
            cutAt = ivs->entries[e].prevDec;
            break;
        }
    }
    if (!onlyConf && deficit < cnf->clsDensity) onlyConf = true;
    if (onlyConf) *ifCls = false;
    int32_t n = ElemNum(lits);
    if (n < 2) {
        if (cnf->proof) {
            const int32_t *extra;
            int32_t nExtra;
            ProofConePremises(cnf, nullptr, &extra, &nExtra);
            for (int32_t k = 0; k < n; ++k)
                if (lits->arr[k] != -lit) ProofNoteLit(cnf, lits->arr[k]);
            ProofNoteEnd(cnf);
        }
        cnf->stamp++;
        return nullptr;
    }
    if (n - cnt == 1) cnt--;
    // No qualifying decision: the used-conflict cell is the second-newest.
    if (cnt >= n) cnt = n - 2;
    const bool owned = !onlyConf && (n > cnf->maxClsLen || cnf->delClsOwnerVar != 0);

    CCBox *last = AllocRecordedClause(cnf, uint32_t(n), nD1);
    CCBox *first = FirstCell(last);
    HeaderOf(last)->ccStamp = cnf->stamp;
    int32_t slot = 0;
    for (int32_t k = 0; k < n; ++k) {
        CCBox *cell = first + k;
        cell->lit = Pop(lits);
        Var *w = VarOf(cnf, cell->lit);
        if (k >= cnt) WarmOf(cnf, w)->usedConfsNum++;
        if (k == cnt) cell->bits |= ccDelUsedConfOwner;
        if (w->d1Mark) {
            cell->nextInd = slot;
            *D1EmergOrd(cell) = slot++;
            InsCCIntoLstBeg(cnf, &ColdOf(cnf, w)->d1ConfLst, cell, GetD1ArrFromCC);
            cell->bits2 |= ccInD1Lst;
            WarmOf(cnf, w)->d1ConfsNum++;
        } else {
            cell->nextInd = -1;
        }
    }
    SetKind(last, onlyConf ? ccKindConflictOnly : ccKindConflictAndOwned);
    last->bits |= ccStampValid;
    if (owned) {
        last->bits |= ccInDelCls;
        if (cnf->delClsOwnerVar != 0) last->bits |= ccRecordBit;
    }
    int32_t owner = 0;
    if (owned) {
        owner = cnf->delClsOwnerVar;
        if (n > cnf->maxClsLen) {
            int32_t cand = LitVar(first[n - cnf->maxClsLen - 1].lit);
            if (owner == 0 || cnf->vars[cand].ivsPos > cnf->vars[owner].ivsPos) owner = cand;
        }
        InsCCIntoLstBeg(cnf, &cnf->varsCold[owner].delClsLst, last, GetDelCls);
        *GetDelClsLit(last) = owner;
    }
    CCBox *usedCell = first + cnt;
    InsCCIntoLstBeg(cnf, &ColdOf(cnf, VarOf(cnf, usedCell->lit))->delUsedConfLst, usedCell,
                    GetDelUsedConf);
    usedCell->bits2 |= ccInDelUsedLst;
    InsToEndOfConfLst(cnf, last);
    if (!onlyConf) {
        CCBox *el = last - 1;
        // A clause owned by its second-newest variable is deleted before it
        // could ever be watched.
        if (!owned || owner != LitVar(el->lit)) {
            InsCCIntoLstBeg(cnf, &ColdOf(cnf, VarOf(cnf, el->lit))->bot2Lst, el, Bot2FromCcBox);
            last->bits2 |= ccWatched | ccInBot2;
            WatchReserve(cnf, last);
        }
    }
    // A record is the negated decisions of a cone: a clause when the whole
    // cone is in it, and through a conditional clause only while that holds.
    if (cnf->proof) ProofRecord(cnf, last, cutAt, lit ? -lit : 0);
    cnf->stamp++;
    return last;
}

void RecClsFromConfIVSVars(Cnf *cnf) {
    Ivs *ivs = cnf->ivs;
    Stack *st = cnf->recClsSt;
    if (ivs->lastD2 < 0 || IsEmpty(st)) return;
    Var *D = EntryVar(cnf, ivs->lastD2);
    Var *A = ElemNum(st) == 1 ? VarOf(cnf, st->arr[0]) : nullptr;
    Var *W = nullptr;
    if (ColdOf(cnf, D)->confsInvolvedAtChk < D->confsInvolved) {
        Push(st, IvsEntryOf(cnf, D)->lit);
        W = D;
    } else {
        for (int32_t e = ivs->entries[ivs->lastD2].prevDec; e >= 0; e = ivs->entries[e].prevDec) {
            Var *X = EntryVar(cnf, e);
            if (X->ivsPos <= cnf->topIvsNum) break;
            if (X->confsInvolved != 0) {
                W = X;
                Push(st, ivs->entries[e].lit);
                break;
            }
        }
    }
    int32_t n = ElemNum(st);
    if (n < 2) {
        if (A) SetAisCls(cnf, A, nullptr);
        PushIntoAddImplSt(cnf, -st->arr[0]);
        if (cnf->proof) ProofUnit(cnf->proof, -st->arr[0]);
        return;
    }
    CCBox *last = RecordedClauseFromStack(cnf, st, n);
    SetKind(last, ccKindNotConflict);
    last->bits2 = ccFromIvs;
    if (A) {
        SetAisCls(cnf, A, last);
        PushIntoAddImplSt(cnf, -st->arr[0]);
    } else {
        last->bits2 |= ccWatched;
        WatchReserve(cnf, last);
        InsWCCBoxIntoVarsWList(cnf, last, last);
        InsWCCBoxIntoVarsWList(cnf, last - 1, last);
    }
    if (W) {
        last->bits |= ccInDelCls | ccRecordBit;
        InsCCIntoLstBeg(cnf, &ColdOf(cnf, W)->delClsLst, last, GetDelCls);
        *GetDelClsLit(last) = int32_t(W - cnf->vars);
        if (cnf->proof) ProofConditionalFromLeaf(cnf, last);
    } else if (cnf->proof) {
        ProofAddRecorded(cnf, last);
    }
}

void AnalyzeNewConflict(Cnf *cnf, CCBox *conflict, ConfCirc circ) {
    cnf->confsNum++;
    cnf->keepConfsFromIvsPos = INT_MAX;
    cnf->keptAisConf = nullptr;
    Var *R = &cnf->vars[cnf->confVar];
    switch (circ) {
    case circContrImplied:
    case circAisContrNoChk:
    case circAisContrChk: {
        CCBox *from = (circ != circContrImplied && ColdOf(cnf, R)->aisCls) ? ColdOf(cnf, R)->aisCls
                                                                           : ReasonOf(cnf, R);
        if (from) {
            GetVarsInConf(cnf, from);
            RecConf(cnf, -IvsEntryOf(cnf, R)->lit);
        } else {
            cnf->stamp++;
        }
        return;
    }
    case circContrOther: {
        if (cnf->proof) {
            ProofNoteLit(cnf, IvsEntryOf(cnf, R)->lit);
            ProofNoteEnd(cnf);
        }
        R->confsInvolved++;
        Ivs *ivs = cnf->ivs;
        if (ColdOf(cnf, R)->aisCls && ivs->lastD2 >= 0 &&
            LitVar((ColdOf(cnf, R)->aisCls - 1)->lit) == LitVar(ivs->entries[ivs->lastD2].lit))
            EntryVar(cnf, ivs->lastD2)->confsInvolved++;
        cnf->stamp++;
        return;
    }
    default:
        break;
    }
    if (cnf->ifAdd1UipClause) {
        int32_t uip;
        Add1UIPClause(cnf, conflict, &uip);
    }
    GetVarsInConf(cnf, conflict);
    bool ifCls;
    CCBox *rec = RecClsAndConf(cnf, &ifCls);
    // A record whose cone passed through a conditional clause holds only while
    // its owner stays; as a learned unit or an AIS reason it would outlive that.
    if (!ifCls || cnf->delClsOwnerVar != 0) return;
    if (rec) {
        UpdateAddImplStInfo(cnf, rec, rec->lit);
    } else {
        int32_t lit = cnf->ivs->entries[cnf->ivs->lastDec].lit;
        if (cnf->proof) ProofUnit(cnf->proof, -lit);
        UpdateAddImplStInfo(cnf, nullptr, lit);
    }
}
