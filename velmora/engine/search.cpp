#include "search.h"

#include <ctime>

#include "ais.h"
#include "confchk.h"
#include "heuristic.h"
#include "imply.h"
#include "ivs.h"
#include "proof.h"
#include "prooftree.h"
#include "record.h"
#include "restart.h"
#include "watch.h"

uint8_t ifUnsAftBuildCnf = 0;

// The last value of the generation counter the search runs with: marks are
// stamp+1, and 0xFFFFFFFF stands for "none" in the minima.
constexpr uint32_t kLastStamp = 0xFFFFFFFDu;

static inline Var *NewestDecisionLikeVar(Cnf *cnf) {
    return cnf->ivs->lastDec >= 0 ? EntryVar(cnf, cnf->ivs->lastDec) : nullptr;
}
static inline Var *NewestSecondBranchVar(Cnf *cnf) {
    return cnf->ivs->d2Num ? EntryVar(cnf, cnf->ivs->lastD2) : nullptr;
}

// Involvement counted above keepConfsFromIvsPos is stale.
static inline void ClearStale(Cnf *cnf, Var *v) {
    if (v && v->ivsPos > cnf->keepConfsFromIvsPos) v->confsInvolved = 0;
}

static inline uint64_t SeqAfter(uint64_t seq) {
    return seq + 1;
}
static inline uint64_t TailSeq(Cnf *cnf) {
    return ConfSeqOf(cnf->addedCCTail);
}

// Pops the decision-like blocks above the newest D2 decision.
static void BackUpToNewestSecondBranch(Cnf *cnf, bool clearStale) {
    Var *l = NewestDecisionLikeVar(cnf);
    while (l && !(l->stat & statD2)) {
        if (clearStale) ClearStale(cnf, l);
        RecreateConfOfAISVarIfNeeded(cnf, int32_t(l - cnf->vars));
        if (cnf->proof) ProofBeforeUndo(cnf);
        IVSDelTillLastConfPartVar(cnf, cnf->ivs, nullptr, nullptr, UnimplyAisVar, nullptr,
                                  UnimplyOtherVars);
        l = NewestDecisionLikeVar(cnf);
        if (clearStale) ClearStale(cnf, l);
    }
}

// The newest D2 decision's branch is exhausted.
static inline void UndoNewestSecondBranch(Cnf *cnf, UnimplyFn d2Fn) {
    if (cnf->proof) {
        if (d2Fn == UnimplyD2VarDelRemD1Confs) ProofBeforeDelRemD1Confs(cnf);
        ProofBeforeUndo(cnf);
    }
    IVSDelTillLastDecVar(cnf, cnf->ivs, nullptr, d2Fn, nullptr, nullptr, UnimplyOtherVars);
}

// The newest D1 decision takes its second branch.
static void Flip(Cnf *cnf) {
    if (cnf->proof) ProofBeforeFlip(cnf);
    int32_t l = IVSDelTillLastDecVar(cnf, cnf->ivs, UnimplyChangeSide, nullptr, nullptr, nullptr,
                                     UnimplyOtherVars);
    PrepVarToImpl(cnf, -l, nullptr, QueuedStat(statD2, -l), NextDecLayer(cnf));
}

// Deletion rule shared by circAisChk and circAisContrChk.
static void DelAfterCheckedConflict(Cnf *cnf, Var *d) {
    if (cnf->flags & flagAddClsAftConfChk) {
        if (d->confsInvolved <= ColdOf(cnf, d)->confsInvolvedAtChk)
            DelCCsNotIncAISLeave(cnf, ColdOf(cnf, d)->addedCCTailAtD1,
                                 SeqAfter(ColdOf(cnf, d)->addedCCTailAtD2));
    } else if (d->confsInvolved > ColdOf(cnf, d)->confsInvolvedAtChk) {
        DelCCsNotIncAISLeave(cnf, ColdOf(cnf, d)->addedCCTailAtD2, TailSeq(cnf));
    } else {
        DelCCsNotIncAISLeave(cnf, ColdOf(cnf, d)->addedCCTailAtD1, TailSeq(cnf));
    }
}

ConfCirc DetermineConfCirc(Cnf *cnf, CCBox *conflict) {
    Var *l = NewestDecisionLikeVar(cnf);
    Var *d = NewestSecondBranchVar(cnf);
    if (conflict == &cnf->contrLitConf) {
        // An active-implication variable with a reason clause is implied as
        // much as a clause-implied one: its cone must be walked so that the
        // decisions behind it count as involved (counted as circContrOther, a flipped
        // decision replayed too few records and took its branch as exhausted).
        const Var *r = &cnf->vars[cnf->confVar];
        return ((r->stat & statImplied) || ((r->stat & statAis) && r->reason)) ? circContrImplied
                                                                               : circContrOther;
    }
    if (conflict == &cnf->aisContrConf)
        return (d && ColdOf(cnf, d)->chkConf) ? circAisContrChk : circAisContrNoChk;
    if (l->stat & statConf) return circChkReplay;
    if (l->stat & statAis) return (d && ColdOf(cnf, d)->chkConf) ? circAisChk : circAisNoChk;
    if (l->stat & statD2) return circD2;
    return circD1;
}

enum class Next { Search, Backtrack };

// Handles a classified conflict: either the search goes on at once, or the
// backtracking loop takes over.
static Next HandleConflict(Cnf *cnf, ConfCirc code) {
    Var *d = NewestSecondBranchVar(cnf);
    switch (code) {
    case circD1:
        Flip(cnf);
        return Next::Search;
    case circD2:
        UndoNewestSecondBranch(cnf, UnimplyD2Var);
        return Next::Backtrack;
    case circAisNoChk:
        ClearStale(cnf, d);
        if (d->confsInvolved == 0)
            DelCCsNotIncAISLeave(cnf, ColdOf(cnf, d)->addedCCTailAtD1, TailSeq(cnf));
        BackUpToNewestSecondBranch(cnf, true);
        UndoNewestSecondBranch(cnf, UnimplyD2Var);
        return Next::Backtrack;
    case circAisChk:
        ClearStale(cnf, d);
        DelAfterCheckedConflict(cnf, d);
        BackUpToNewestSecondBranch(cnf, true);
        UndoNewestSecondBranch(cnf, UnimplyD2Var);
        return Next::Backtrack;
    case circAisContrNoChk:
        if (d->confsInvolved == 0)
            DelCCsNotIncAISLeave(cnf, ColdOf(cnf, d)->addedCCTailAtD1, TailSeq(cnf));
        RecreateConfOfAISVarIfNeeded(cnf, cnf->confVar);
        BackUpToNewestSecondBranch(cnf, false);
        UndoNewestSecondBranch(cnf, UnimplyD2Var);
        return Next::Backtrack;
    case circAisContrChk:
        DelAfterCheckedConflict(cnf, d);
        RecreateConfOfAISVarIfNeeded(cnf, cnf->confVar);
        BackUpToNewestSecondBranch(cnf, false);
        UndoNewestSecondBranch(cnf, UnimplyD2Var);
        return Next::Backtrack;
    case circChkReplay:
    case circContrImplied:
    case circContrOther:
        break;
    }
    // circChkReplay, circContrImplied, circContrOther: a replayed record
    // conflicts again.
    if (cnf->proof) {
        const Var *r = &cnf->vars[cnf->confVar];
        ProofReplayLeaf(cnf, code == circContrImplied ? -IvsEntryOf(cnf, r)->lit : 0,
                        code == circContrOther);
    }
    bool more = PassToNextConfBefFuthExSt(cnf);
    for (Var *l = NewestDecisionLikeVar(cnf); l && !(l->stat & (statD2 | statAis));
         l = NewestDecisionLikeVar(cnf))
        IVSDelTillLastConfPartVar(cnf, cnf->ivs, nullptr, nullptr, nullptr, UnimplyConfVar,
                                  UnimplyOtherVars);
    if (more) {
        ColdOf(cnf, d)->addedCCTailAtChk = TailSeq(cnf);
        return Next::Search;
    }
    BackUpToNewestSecondBranch(cnf, false);
    UndoNewestSecondBranch(cnf, UnimplyD2VarDelRemD1Confs);
    return Next::Backtrack;
}

// Returns true when the search goes on, false when no decision is left.
static bool Backtrack(Cnf *cnf) {
    Ivs *ivs = cnf->ivs;
    while (ivs->dNum != 0) {
        EmptyStack(cnf->recClsSt);
        Var *l = NewestDecisionLikeVar(cnf);
        Var *d = NewestSecondBranchVar(cnf);
        if (l->stat & statD1) {
            ClearStale(cnf, l);
            if (l->confsInvolved != 0) {
                Flip(cnf);
                return true;
            }
            if (cnf->proof) ProofBeforeUndo(cnf);
            IVSDelTillLastConfPartVar(cnf, ivs, UnimplyD1Var, nullptr, nullptr, nullptr,
                                      UnimplyOtherVars);
            continue;
        }
        // The replayed assignments, explored further, failed together.
        if (cnf->proof && l && (l->stat & statConf)) ProofReplayLeaf(cnf, 0, false);
        while (l && (l->stat & statConf)) {
            ClearStale(cnf, l);
            bool involved = l->confsInvolved != 0;
            int32_t lit = IVSDelTillLastConfPartVar(cnf, ivs, nullptr, nullptr, nullptr,
                                                    UnimplyConfVar, UnimplyOtherVars);
            if (involved) Push(cnf->recClsSt, lit);
            l = NewestDecisionLikeVar(cnf);
            ClearStale(cnf, l);
        }
        if (d) {
            ClearStale(cnf, d);
            if (!ColdOf(cnf, d)->ifChkConfs) {
                if (d->confsInvolved == 0)
                    DelCCsNotIncAISLeave(cnf, ColdOf(cnf, d)->addedCCTailAtD1,
                                         SeqAfter(ColdOf(cnf, d)->addedCCTailAtD2));
                BackUpToNewestSecondBranch(cnf, true);
                UndoNewestSecondBranch(cnf, UnimplyD2Var);
            } else if (!IsEmpty(cnf->recClsSt)) {
                if (cnf->flags & flagAddClsAftConfChk) RecClsFromConfIVSVars(cnf);
                if (PassToNextConfAftFuthExSt(cnf)) return true;
                BackUpToNewestSecondBranch(cnf, true);
                UndoNewestSecondBranch(cnf, UnimplyD2VarDelRemD1Confs);
            } else {
                if (d->confsInvolved > ColdOf(cnf, d)->confsInvolvedAtChk) {
                    if (!(cnf->flags & flagAddClsAftConfChk))
                        DelCCsNotIncAISLeave(cnf, ColdOf(cnf, d)->addedCCTailAtD2,
                                             SeqAfter(ColdOf(cnf, d)->addedCCTailAtChk));
                } else if (cnf->flags & flagAddClsAftConfChk) {
                    DelCCsNotIncAISLeave(cnf, ColdOf(cnf, d)->addedCCTailAtD1,
                                         SeqAfter(ColdOf(cnf, d)->addedCCTailAtD2));
                } else {
                    DelCCsNotIncAISLeave(cnf, ColdOf(cnf, d)->addedCCTailAtD1,
                                         SeqAfter(ColdOf(cnf, d)->addedCCTailAtChk));
                }
                BackUpToNewestSecondBranch(cnf, true);
                UndoNewestSecondBranch(cnf, UnimplyD2Var);
            }
        }
    }
    return false;
}

// One replay step of the record being checked after a flip.
static void ReplayStep(Cnf *cnf, Var *d) {
    CCBox *cursor = ColdOf(cnf, d)->chkCursor;
    if (cnf->ifConfToChkSame) {
        CCBox *c = cnf->confToChk;
        if (!c || c->lit != cursor->lit)
            cnf->ifConfToChkSame = 0;
        else
            cnf->confToChk = c == LastCell(c) ? nullptr : c + 1;
    }
    int32_t lit = -cursor->lit;
    PrepVarToImpl(cnf, lit, nullptr, QueuedStat(statConf, lit), NextDecLayer(cnf));
    ColdOf(cnf, d)->chkCursor = cursor + 1;
}

void GetLitToJump(Cnf *cnf) {
    Ivs *ivs = cnf->ivs;
    if (cnf->confsNum > cnf->nextRestart || (cnf->restartDelayCnt > 0 && OneFlipOnTopShape(cnf)))
        Restart(cnf);
    if (cnf->aisNext) {
        const AisNode *node = &cnf->vars[cnf->aisNext].aisNode;
        int32_t l = node->lit;
        PrepVarToImpl(cnf, l, ColdOf(cnf, VarOf(cnf, l))->aisCls, QueuedStat(statAis, l),
                      NextDecLayer(cnf));
        cnf->aisNext = node->newer;
        return;
    }
    if (ivs->d2Num && ivs->lastD >= 0 && !(EntryVar(cnf, ivs->lastD)->stat & statD1)) {
        Var *d = EntryVar(cnf, ivs->lastD2);
        if (ColdOf(cnf, d)->ifChkConfs) {
            if (!ColdOf(cnf, d)->chkConf && ColdOf(cnf, d)->d1ConfLst)
                PrepFirstConfForChk(cnf, int32_t(d - cnf->vars));
            if (ColdOf(cnf, d)->chkConf &&
                ColdOf(cnf, d)->chkCursor <= LastCell(ColdOf(cnf, d)->chkConf)) {
                ReplayStep(cnf, d);
                return;
            }
        }
    }
    GetFreeLit(cnf);
}

static double WallSeconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

volatile sig_atomic_t searchStopRequested = 0;

AlgResult AlgMain(Cnf *cnf, double start, int32_t cutOff) {
    if (ifUnsAftBuildCnf) return algUnsat;
    WListsReserveForSearch(cnf);
    cnf->short1UIPNum = cnf->long1UIPNum = 0;
    // The processor clock is a system call (about a microsecond, as long as a
    // short pass). One thread cannot use more processor time than wall time
    // passes, so while the processor time used at entry plus the wall time
    // since then (with a wide margin for the two clocks' drift) stays within
    // the limit, the limit cannot be passed and the cheap wall clock will do.
    const double wallAtEntry = WallSeconds();
    const double usedAtEntry = (double(clock()) - start) / 1000000.0;
    for (;;) {
        if (cnf->stamp > kLastStamp) return algUnknownStamp;
        if (searchStopRequested) return algTimeOut;
        const double usedAtMost = usedAtEntry + (WallSeconds() - wallAtEntry) * 1.01 + 0.001;
        if (usedAtMost > cutOff && (double(clock()) - start) / 1000000.0 > cutOff)
            return algTimeOut;
        CCBox *conflict = Imply(cnf);
        if (!conflict) {
            uint32_t assigned = cnf->ivs->num;
            if (cnf->ifPrepushNow) assigned += uint32_t(ElemNum(cnf->prepushSt));
            if (assigned == cnf->varsNum) {
                if (!cnf->ifPrepushNow) return algSat;
                // Every variable is assigned: put the held-back ones on the stack
                // so the model is complete.
                RequeuePrepushed(cnf);
                continue;
            }
            GetLitToJump(cnf);
            continue;
        }
        if (cnf->restartState == restartGetFirstOff)
            cnf->pq->ifGetFirst = cnf->ifGetFirstBackAftRestart;
        cnf->restartState = restartNone;
        if (cnf->ifPrepushNow) {
            conflict = PushD1Block(cnf, conflict);
            cnf->ifPrepushNow = 0;
            if (!conflict) continue; // the replayed decisions hold: search on from there
        }
        if (cnf->ivs->dNum == 0) return algUnsat;
        ConfCirc code = DetermineConfCirc(cnf, conflict);
        AnalyzeNewConflict(cnf, conflict, code);
        if (HandleConflict(cnf, code) == Next::Search) continue;
        if (!Backtrack(cnf)) return algUnsat;
    }
}
