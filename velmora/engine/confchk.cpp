/*
 * Replays the records in a variable's d1ConfLst one at a time while that variable is the newest D2
 * decision, and turns a conflict met in prepush mode into ordinary decisions. PrepFirstConfForChk
 * sets the cursors on the first record. The two PassToNextConf functions move them on, sharing
 * chkConf and chkCursor in the variable's cold part and confToChk in cnf. Prepushed literals wait
 * on prepushSt until PushD1Block or RequeuePrepushed releases them to the priority queue.
 */
#include "confchk.h"

#include <climits>

#include "ais.h"
#include "heuristic.h"
#include "imply.h"

// The cell after cell in its clause, NULL past the last cell.
static inline CCBox *NextCellOrNull(CCBox *cell) {
    return cell == LastCell(cell) ? nullptr : cell + 1;
}

// Successor of a record in the variable's d1ConfLst; a record that already
// left the list has none.
static inline CCBox *NextInDecisionRecordList(CCBox *cell) {
    return (cell->bits2 & ccInD1Lst) ? GetD1ArrFromCC(cell)->next : nullptr;
}

// The flag is cleared together with the link, so a second call does nothing. Callers read the
// successor first, because NextInDecisionRecordList gives NULL once the flag is gone.
static inline void UnlinkDecisionRecordMemberIfListed(Cnf *cnf, Var *v, CCBox *cell) {
    if (!(cell->bits2 & ccInD1Lst)) return;
    RemCCFromLst(cnf, &ColdOf(cnf, v)->d1ConfLst, cell, GetD1ArrFromCC);
    cell->bits2 &= uint8_t(~ccInD1Lst);
}

static void SetConfToChkFrom(Cnf *cnf, CCBox *rec) {
    CCBox *succ = NextInDecisionRecordList(rec);
    cnf->confToChk = succ ? NextCellOrNull(succ) : nullptr;
    cnf->ifConfToChkSame = succ != nullptr;
}

void PrepFirstConfForChk(Cnf *cnf, int32_t var) {
    Var *v = &cnf->vars[var];
    ColdOf(cnf, v)->chkConf = ColdOf(cnf, v)->d1ConfLst;
    ColdOf(cnf, v)->chkCursor = ColdOf(cnf, v)->chkConf + 1;
    ColdOf(cnf, v)->confsInvolvedAtChk = v->confsInvolved;
    SetConfToChkFrom(cnf, ColdOf(cnf, v)->chkConf);
}

static void SetUpReplay(Cnf *cnf, Var *v, CCBox *rec) {
    ColdOf(cnf, v)->chkConf = rec;
    ColdOf(cnf, v)->chkCursor = rec + 1;
    ColdOf(cnf, v)->chkConfsNum++;
    ColdOf(cnf, v)->confsInvolvedAtChk = v->confsInvolved;
    SetConfToChkFrom(cnf, rec);
}

bool PassToNextConfAftFuthExSt(Cnf *cnf) {
    Var *v = EntryVar(cnf, cnf->ivs->lastD2);
    CCBox *cur = ColdOf(cnf, v)->chkConf;
    if (!cur) return false;
    CCBox *nxt = NextInDecisionRecordList(cur);
    // The record leaves the list only if confsInvolved has grown since the copy taken when this
    // replay was set up; otherwise it stays listed.
    if (ColdOf(cnf, v)->confsInvolvedAtChk < v->confsInvolved)
        UnlinkDecisionRecordMemberIfListed(cnf, v, cur);
    if (!nxt) return false;
    ColdOf(cnf, v)->addedCCTailAtChk = ConfSeqOf(cnf->addedCCTail);
    SetUpReplay(cnf, v, nxt);
    return true;
}

// Compares the replayed prefix of cur (up to stop) with nxt, cell by cell
// after the checked variable's cells. Returns true when they agree; leaves
// confToChk at the first cell of nxt not compared.
static bool SameReplayedPrefix(Cnf *cnf, CCBox *cur, CCBox *nxt, CCBox *stop) {
    // With cur = 5 -2 7 4, nxt = 5 -2 8 and stop at the 4, the cells -2 match, 7 and 8 differ, and
    // confToChk is left at the 8. A NULL stop compares up to the end of the shorter record.
    CCBox *a = cur + 1;
    CCBox *b = nxt + 1;
    CCBox *lastA = LastCell(cur);
    CCBox *lastB = LastCell(nxt);
    bool same = true;
    while (a <= lastA && b <= lastB && a != stop) {
        if (a->lit != b->lit) {
            same = false;
            break;
        }
        ++a;
        ++b;
    }
    cnf->confToChk = b <= lastB ? b : nullptr;
    return same;
}

bool PassToNextConfBefFuthExSt(Cnf *cnf) {
    Var *v = EntryVar(cnf, cnf->ivs->lastD2);
    CCBox *cur = ColdOf(cnf, v)->chkConf;
    if (!cur) return false;
    CCBox *nxt = NextInDecisionRecordList(cur);
    const bool drop = ColdOf(cnf, v)->confsInvolvedAtChk < v->confsInvolved;
    if (drop) UnlinkDecisionRecordMemberIfListed(cnf, v, cur);
    // Records that agree with every replayed cell would conflict the same way.
    if (cnf->ifConfToChkSame && nxt) {
        for (;;) {
            // confToChk points into nxt, which becomes cur below, so it bounds the prefix that the
            // following record is compared with.
            CCBox *stop = cnf->confToChk;
            cur = nxt;
            nxt = NextInDecisionRecordList(cur);
            if (drop) UnlinkDecisionRecordMemberIfListed(cnf, v, cur);
            if (!nxt) break;
            if (!SameReplayedPrefix(cnf, cur, nxt, stop)) {
                cnf->ifConfToChkSame = 0;
                break;
            }
        }
    }
    if (!nxt) return false;
    SetUpReplay(cnf, v, nxt);
    return true;
}

// Marks the decisions the clause depends on; an explicit stack replaces the
// recursion over reasons.
void PrePushGetVarsInConf_(Cnf *cnf, CCBox *cell) {
    const int32_t mark = int32_t(cnf->stamp + 1);
    Stack *st = cnf->coneSt;
    EmptyStack(st);
    CCBox *clause = cell;
    for (;;) {
        CCBox *first = FirstCell(clause);
        CCBox *last = first + HeaderOf(clause)->len - 1;
        for (CCBox *d = first; d <= last; ++d) {
            int32_t w = LitVar(d->lit);
            Var *W = &cnf->vars[w];
            if (cnf->prepushMarks[w] == mark || W->ivsPos <= cnf->topIvsNum) continue;
            // A variable implied by the clause being read is marked rather than pushed; otherwise
            // its reason would be read again without end. Marks therefore also land on implied
            // variables.
            if (!W->reason || FirstCell(ReasonOf(cnf, W)) == first)
                cnf->prepushMarks[w] = mark;
            else
                Push(st, w);
        }
        clause = nullptr;
        while (!clause && !IsEmpty(st)) {
            int32_t w = Pop(st);
            // A variable can be pushed twice before its reason is read; the mark set by the first
            // reading makes the second pop a no-op.
            if (cnf->prepushMarks[w] != mark) clause = ReasonOf(cnf, &cnf->vars[w]);
        }
        if (!clause) return;
    }
}

// Frees a held-back variable again.
static void ReleasePrepushed(Cnf *cnf, Var *v, int32_t var) {
    SetReason(cnf, v, nullptr);
    v->ivsPos = 0;
    PQAddVar(cnf, cnf->pq, var, GetLitsVal, GetVarsSign);
    SetStat(cnf, v, statUnset);
}

CCBox *PushD1Block(Cnf *cnf, CCBox *conflict) {
    // The reasons must be followed before the loop below, since ReleasePrepushed clears them.
    PrePushGetVarsInConf_(cnf, conflict);
    EmptyStack(cnf->d1BlockSt);
    const int32_t mark = int32_t(cnf->stamp + 1);
    while (!IsEmpty(cnf->prepushSt)) {
        int32_t lit = Pop(cnf->prepushSt);
        int32_t var = LitVar(lit);
        Var *v = &cnf->vars[var];
        bool wasD1 = (v->stat & statD1) != 0;
        ReleasePrepushed(cnf, v, var);
        // Popping one stack onto the other reverses the order, so held-back decisions 1, 2, 3 are
        // replayed as 1, 2, 3.
        if (wasD1 && cnf->prepushMarks[var] == mark) Push(cnf->d1BlockSt, lit);
    }
    cnf->stamp++;
    cnf->ifPrepushNow = 0;
    while (!IsEmpty(cnf->d1BlockSt)) {
        int32_t lit = Pop(cnf->d1BlockSt);
        // If an earlier decision already implied the opposite value, this queues the marker 0 and
        // Imply returns contrLitConf.
        PrepVarToImpl(cnf, lit, nullptr, QueuedStat(statD1, lit), NextDecLayer(cnf));
        if (CCBox *c = Imply(cnf)) return c;
    }
    return nullptr;
}

void RequeuePrepushed(Cnf *cnf) {
    Stack *st = cnf->prepushSt;
    cnf->ifPrepushNow = 0;
    for (int32_t i = 0; i < ElemNum(st); ++i) {
        int32_t lit = st->arr[i];
        int32_t var = LitVar(lit);
        Var *v = &cnf->vars[var];
        // Status and reason are saved before the release wipes both. Without statOnIvs,
        // PrepVarToImpl accepts the literal as a new assignment.
        uint32_t queued = (v->stat & ~statOnIvs) | statUnset;
        CCBox *reason = ReasonOf(cnf, v);
        ReleasePrepushed(cnf, v, var);
        PrepVarToImpl(cnf, lit, reason, queued, NextDecLayer(cnf));
    }
    EmptyStack(st);
}
