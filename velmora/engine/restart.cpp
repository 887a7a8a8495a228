/*
 * Restarts the search while keeping part of what the current stack has refuted. Restart either
 * undoes the stack at once or waits, over several calls, for a stack with a single flipped
 * decision on top, which yields one clause. Both ways of undoing gather stack literals on
 * clsLitsSt and hand them to AddClsOnRestart, which records the clause of their negations. Each
 * call also sets the conflict count for the next restart, even when it only waits.
 */
#include "restart.h"

#include "ais.h"
#include "ivs.h"
#include "proof.h"
#include "prooftree.h"
#include "watch.h"

bool OneFlipOnTopShape(Cnf *cnf) {
    Ivs *ivs = cnf->ivs;
    return ivs->d2Num == 1 && ivs->lastD2 == ivs->lastDec && ivs->d1Num != 0 &&
           !ColdOf(cnf, EntryVar(cnf, ivs->lastD2))->chkConf;
}

// clsLitsSt holds the negation of the clause: literals a and -b on it give the clause -a or b. An
// empty stack adds nothing, and a single literal becomes an implied unit with no clause behind it.
void AddClsOnRestart(Cnf *cnf) {
    Stack *st = cnf->clsLitsSt;
    int32_t n = ElemNum(st);
    if (n == 0) return;
    if (n == 1) {
        int32_t l = Pop(st);
        SetAisCls(cnf, VarOf(cnf, l), nullptr);
        PushIntoAddImplSt(cnf, -l);
        if (cnf->proof) ProofUnit(cnf->proof, -l);
        return;
    }
    CCBox *last = RecordedClauseFromStack(cnf, st, n);
    last->bits |= ccKindNotConflict;
    last->bits2 = ccWatched;
    WatchReserve(cnf, last);
    InsWCCBoxIntoVarsWList(cnf, last, last);
    InsWCCBoxIntoVarsWList(cnf, last - 1, last);
    if (cnf->proof) ProofAddRecorded(cnf, last);
}

static void UndoWholeStack(Cnf *cnf) {
    while (cnf->ivs->num > 0)
        IVSDelTillLastConfPartVar(cnf, cnf->ivs, UnimplyD1Var, UnimplyD2Var, UnimplyAisVar,
                                  UnimplyConfVar, UnimplyOtherVars);
}

// Writes one clause per D2 decision, up to restartsMaxClssToRec. With D1 a, D2 b, D1 c, D2 d, all
// involved in conflicts, the clauses are (-a or b) and (-a or -b or -c or d). A decision with
// confsInvolved zero is left out of later clauses.
void RestartsClsManage(Cnf *cnf) {
    Ivs *ivs = cnf->ivs;
    Stack *st = cnf->clsLitsSt;
    EmptyStack(st);
    bool seenD2 = false;
    int32_t added = 0;
    for (int32_t i = 0; i <= ivs->lastD && added < cnf->restartsMaxClssToRec; ++i) {
        int32_t l = ivs->entries[i].lit;
        Var *x = VarOf(cnf, l);
        if (x->stat & statD1) {
            if (x->confsInvolved) Push(st, l);
        } else if (x->stat & statD2) {
            seenD2 = true;
            int32_t keepTop = st->top;
            Push(st, -l);
            AddClsOnRestart(cnf);
            st->top = keepTop; // the popped literals are still in the array
            added++;
            cnf->restartsClsAddNum++;
            if (x->confsInvolved) Push(st, l);
        } else if (seenD2 && x->confsInvolved && (x->stat & (statConf | statAis))) {
            // A premise of the later D2 decisions: the clause takes its negation.
            Push(st, l);
        }
    }
    // Must come last: the loop above reads the entries and their conflict counts.
    UndoWholeStack(cnf);
}

void RestartAddCls(Cnf *cnf) {
    Ivs *ivs = cnf->ivs;
    Stack *st = cnf->clsLitsSt;
    cnf->restartsClsAddNum++;
    EmptyStack(st);
    // Pushed before the first undo, which takes this decision off the stack.
    Push(st, -ivs->entries[ivs->lastD2].lit);
    for (;;) {
        IVSDelTillLastConfPartVar(cnf, ivs, UnimplyD1Var, UnimplyD2Var, UnimplyAisVar,
                                  UnimplyConfVar, UnimplyOtherVars);
        if (int32_t(ivs->num) <= cnf->topIvsNum || ivs->lastDec < 0) break;
        // Read after the entries above are undone, so the count is the one left at that point.
        if (EntryVar(cnf, ivs->lastDec)->confsInvolved) Push(st, ivs->entries[ivs->lastDec].lit);
    }
    AddClsOnRestart(cnf);
}

// Lengthens first-UIP clauses while few are short, shortens them while many are.
static void AdaptMax1UIPLenToRec(Cnf *cnf) {
    // With 4 short and 96 long clauses u is 1, and 4 < 5 raises the limit; 20 short and 80 long
    // lower it, never below 3. No clauses at all change nothing.
    double s = cnf->short1UIPNum;
    double u = (double(cnf->short1UIPNum) + double(cnf->long1UIPNum)) / 100.0;
    if (s < 5 * u) cnf->max1UIPLenToRec++;
    if (s > 15 * u && cnf->max1UIPLenToRec > 3) cnf->max1UIPLenToRec--;
    cnf->short1UIPNum = cnf->long1UIPNum = 0;
}

static void UpdateNextRestart(Cnf *cnf, bool endsDelay) {
    const uint32_t c = cnf->confsNum;
    switch (cnf->restartsStrategy) {
    case 0:
    case 1:
        if (endsDelay) {
            // Calls made while waiting have already raised restartAddCur, so the interval saved
            // when the wait began is used.
            cnf->nextRestart = cnf->restartAft + c + cnf->savedRestartAdd;
        } else {
            cnf->nextRestart = cnf->restartAft + c + cnf->restartAddCur;
            cnf->restartAddCur += cnf->restartAdd;
        }
        break;
    case 2:
        cnf->nextRestart = 2 * cnf->nextRestart;
        break;
    case 3:
        cnf->nextRestart = endsDelay ? 2 * c : cnf->nextRestart + c;
        break;
    case 4:
        cnf->nextRestart = 2 * c;
        break;
    case 5:
        cnf->nextRestart = endsDelay ? 2 * cnf->savedNextRestart + c + cnf->savedRestartAdd
                                     : 2 * cnf->nextRestart + c + cnf->restartAddCur;
        break;
    case 6:
        cnf->nextRestart = 2 * cnf->nextRestart + cnf->restartAddCur;
        break;
    default:
        break;
    }
    // A strategy that leaves the next restart behind the conflict count (an
    // unknown strategy, a zero interval, a wrapped doubling) would restart at
    // every decision without another conflict and never finish; the next
    // restart waits for at least one more conflict.
    if (cnf->nextRestart < c) cnf->nextRestart = c;
}

void Restart(Cnf *cnf) {
    AdaptMax1UIPLenToRec(cnf);
    bool restarting = false, endsDelay = false, startedNow = false;
    if (cnf->restartDelayCnt == 0) {
        if (!(cnf->flags & flagClsOnRestart)) {
            RestartsClsManage(cnf);
            restarting = true;
        } else if (OneFlipOnTopShape(cnf)) {
            RestartAddCls(cnf);
            restarting = true;
        } else {
            cnf->restartDelayCnt = 1;
            cnf->savedRestartAdd = cnf->restartAddCur;
            cnf->savedNextRestart = cnf->nextRestart;
            startedNow = true;
        }
    }
    if (cnf->restartDelayCnt > 0) {
        if (OneFlipOnTopShape(cnf)) {
            RestartAddCls(cnf);
            restarting = endsDelay = true;
        } else {
            if (!startedNow) cnf->restartDelayCnt++;
            // With restartDelayTimes 2, the first call sets the counter to 1, the second to 2, and
            // the third to 3, which forces the restart. With 0 the call that starts the wait
            // restarts at once.
            if (cnf->restartDelayTimes == cnf->restartDelayCnt - 1) {
                RestartsClsManage(cnf);
                restarting = true;
            }
        }
    }
    UpdateNextRestart(cnf, endsDelay);
    if (restarting) {
        if (cnf->proof) ProofTreeReset(cnf);
        cnf->restartsNum++;
        cnf->restartState = restartJustDone;
        cnf->stamp++;
        cnf->restartDelayCnt = 0;
    }
}
