#include "build.h"
#include "alloc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "ais.h"
#include "heuristic.h"
#include "search.h"
#include "ivs.h"
#include "watch.h"

// maxClsLen and maxConfLen: whole numbers, at least 3; the upper bound keeps
// the conversion defined and the record-length arithmetic within range.
static int32_t ClampLen(double v) {
    if (!(v > 3.0)) return 3;
    if (v > double(1 << 30)) return 1 << 30;
    return int32_t(v);
}

template <class T> static T *ZeroArray(size_t n) {
    return static_cast<T *>(XCalloc(n, sizeof(T)));
}

// Lays out one input clause of n >= 2 literals in the pool; WatchInputClauses
// links it into the watch lists once the variables exist.
static void LayOutInputClause(uint8_t *at, const int32_t *lits, uint32_t n) {
    CC *cc = reinterpret_cast<CC *>(at);
    cc->len = n;
    cc->ccStamp = 0;
    CCBox *cells = CellsOf(cc);
    for (uint32_t i = 0; i < n; ++i) {
        CCBox *c = &cells[i];
        c->nextInd = int32_t(i) - 1;
        c->ind = int32_t(i);
        c->lit = lits[i];
        c->bits = ccLinkFlag;
        c->bits2 = 0;
    }
}

// Lays out every clause of two or more literals in the pool, in file order,
// counts each literal's occurrences, and moves the unit literals, in order,
// to the front of the list. Returns the number of unit literals; an empty
// clause sets ifUnsAftBuildCnf.
static size_t LayOutClauses(Cnf *cnf, ClsList *list, LitCounts *counts) {
    // The counts are hit at random: fetch them a stretch of literals ahead.
    constexpr size_t kAhead = 48;
    size_t poolUsed = 0;
    size_t units = 0;
    size_t fetched = 0;
    for (size_t i = 0; i < list->litsLen;) {
        for (; fetched < std::min(i + kAhead, list->litsLen); ++fetched)
            __builtin_prefetch(&counts[LitCode(list->lits[fetched])], 1);
        const int32_t *lits = list->lits + i;
        uint32_t n = 0;
        while (lits[n] != 0)
            ++n;
        i += n + 1;
        if (n == 0) {
            ifUnsAftBuildCnf = 1;
        } else if (n == 1) {
            list->lits[units++] =
                lits[0]; // lands at or before this clause, never on unread literals
        } else {
            LayOutInputClause(cnf->clsPool + poolUsed, lits, n);
            poolUsed += InputClauseBlockSize(n);
            for (uint32_t k = 0; k < n; ++k)
                counts[LitCode(lits[k])].occ++;
            counts[LitCode(lits[n - 2])].first++;
            counts[LitCode(lits[n - 1])].first++;
        }
    }
    return units;
}

static size_t NextInputClause(const Cnf *cnf, size_t at) {
    return at + InputClauseBlockSize(reinterpret_cast<const CC *>(cnf->clsPool + at)->len);
}

// Watches the last two literals of every input clause, in pool order. Each
// clause writes into two lists picked at random, so the lists' records are
// fetched 2k clauses ahead and the free slots of their arrays k ahead.
static void WatchInputClauses(Cnf *cnf) {
    constexpr int kAhead = 8;
    const size_t end = cnf->clsPoolSize;
    auto lastCells = [cnf](size_t at) {
        CC *cc = reinterpret_cast<CC *>(cnf->clsPool + at);
        return CellsOf(cc) + cc->len - 2; // the second-last and the last cell
    };
    auto fetchLists = [&](size_t at) {
        const CCBox *c = lastCells(at);
        __builtin_prefetch(WListOf(cnf, c[0].lit), 1);
        __builtin_prefetch(WListOf(cnf, c[1].lit), 1);
    };
    auto fetchSlots = [&](size_t at) {
        const CCBox *c = lastCells(at);
        for (int i = 0; i < 2; ++i) {
            const WList *w = WListOf(cnf, c[i].lit);
            __builtin_prefetch(WatchesOf(cnf, w) + w->size, 1);
        }
    };
    size_t far = 0, near = 0;
    for (int k = 0; k < 2 * kAhead && far < end; ++k, far = NextInputClause(cnf, far))
        fetchLists(far);
    for (int k = 0; k < kAhead && near < end; ++k)
        near = NextInputClause(cnf, near);
    for (size_t at = 0; at < end; at = NextInputClause(cnf, at)) {
        if (far < end) {
            fetchLists(far);
            far = NextInputClause(cnf, far);
        }
        if (near < end) {
            fetchSlots(near);
            near = NextInputClause(cnf, near);
        }
        CCBox *c = lastCells(at);
        InsWCCBoxIntoVarsWList(cnf, &c[0], &c[1]);
        InsWCCBoxIntoVarsWList(cnf, &c[1], &c[1]);
    }
}

Cnf *BuildClausesNoTcl(ClsList *list, const Params *p) {
    srandom(unsigned(time(nullptr)));
    Cnf *cnf = static_cast<Cnf *>(calloc(1, sizeof(Cnf)));
    if (!cnf) {
        if (outFile) fputs("\nBUILD_CNF_FROM_FILE: Couldn't allocate memory for CNF", outFile);
        return nullptr;
    }
    cnf->d2ConfsChkMinImplLvl = cnf->d1MinDept = 0xFFFFFFFFu;
    cnf->flags = FlagWord(p);
    cnf->notCheckConfsFrom = p->notCheckConfsFrom;
    cnf->cutOff = p->cutOff;
    cnf->maxMinHeur = p->maxMinHeur;
    cnf->clsDensity = p->clsDensity;
    cnf->restartsStrategy = p->restartsStrategy;
    cnf->restartDelayTimes = p->restartDelayTimes;
    cnf->ifAdd1UipClause = uint8_t(p->ifAdd1UipClause);
    // The owner cell of a first-UIP clause lies max1UIPLenToRec+1 cells from
    // its end, so a negative length would point past the clause.
    cnf->max1UIPLenToRec = std::max<int32_t>(p->max1UIPLenToRec, 0);
    cnf->incrHeur1UIP = p->incrHeur1UIP;
    cnf->restartsMaxClssToRec = p->restartsMaxClssToRec;
    cnf->ifGetFirstBackAftRestart = uint8_t(p->ifGetFirstBackAftRestart);
    cnf->maxClsLen = ClampLen(p->maxClsLen);
    cnf->maxConfLen = ClampLen(p->maxConfLen);
    cnf->restartAft = cnf->nextRestart = uint32_t(p->restartAft);
    cnf->restartAdd = cnf->restartAddCur = uint32_t(p->restartAdd);
    cnf->keepConfsFromIvsPos = INT_MAX;

    // Variables above the largest one in a clause take part in nothing, so
    // the per-variable records stop there: a problem line that declares
    // billions of variables costs nothing up front. (The model line gives
    // the others their value, ModelPrint.)
    const uint32_t varsNum = uint32_t(std::max<int32_t>(list->maxVar, 0));
    const size_t slots = size_t(varsNum) + 1;
    cnf->varsNum = varsNum;
    cnf->stamp = list->clsNum;

    // The literal list is released before the per-variable records are made,
    // so the two never take memory at the same time.
    cnf->clsPoolSize = list->poolSize;
    cnf->clsPool = ClauseArenaCreate(&cnf->clauseArena, list->poolSize);
    LitCounts *counts = ZeroArray<LitCounts>(2 * slots);
    const size_t unitsNum = LayOutClauses(cnf, list, counts);
    int32_t *units = ZeroArray<int32_t>(unitsNum);
    std::copy(list->lits, list->lits + unitsNum, units);
    FreeClsList(list);

    cnf->vars = static_cast<Var *>(XMapZeroed(slots * sizeof(Var)));
    cnf->varsWarm = ZeroArray<VarWarm>(slots);
    cnf->varsCold = ZeroArray<VarCold>(slots);
    cnf->vals = ZeroArray<uint8_t>(slots);
    cnf->d1BlockSt = CreateStack(int32_t(varsNum));
    cnf->toBeImpliedQ = CreateQueue(int32_t(varsNum));
    cnf->ivs = IVSCreate(int32_t(varsNum));
    cnf->prepushSt = CreateStack(int32_t(varsNum));
    cnf->confMarks = ZeroArray<int32_t>(slots);
    cnf->prepushMarks = ZeroArray<int32_t>(slots);
    cnf->clsLitsSt = CreateStack(int32_t(varsNum));
    cnf->recClsSt = CreateStack(int32_t(varsNum));
    cnf->coneSt = CreateStack(int32_t(varsNum));
    cnf->lvlMaxLayer = ZeroArray<int32_t>(slots);
    cnf->layers = ZeroArray<int32_t>(slots);
    cnf->lvlUipMark = ZeroArray<int32_t>(slots);

    // The initial scores count the literals' occurrences in the clauses of two
    // or more literals (whole numbers, so the order of counting is immaterial).
    for (uint32_t v = 1; v <= varsNum; ++v) {
        Var *var = &cnf->vars[v];
        var->stat = 1;
        var->aisNode.lit = int32_t(v);
        var->heurPos = double(counts[LitCode(int32_t(v))].occ);
        var->heurNeg = double(counts[LitCode(-int32_t(v))].occ);
    }

    WListsCreate(cnf, counts);
    free(counts);
    WatchInputClauses(cnf);
    for (size_t i = 0; i < unitsNum; ++i) {
        Var *v = VarOf(cnf, units[i]);
        if (v->aisType == aisNotListed)
            PushIntoAddImplSt(cnf, units[i]);
        else if (v->aisNode.lit == -units[i])
            ifUnsAftBuildCnf = 1;
    }
    free(units);
    cnf->pq = PQCreate(cnf, p->qsNum, p->maxInterval, uint8_t(cnf->flags & flagGetFirst),
                       GetLitsVal, GetVarsSign, ReduceInitHeurToMax);
    return cnf;
}

void FreeCnf(Cnf *cnf) {
    if (!cnf) return;
    ClauseArenaFree(&cnf->clauseArena);
    WListsFree(cnf);
    XUnmap(cnf->vars, (size_t(cnf->varsNum) + 1) * sizeof(Var));
    free(cnf->varsWarm);
    free(cnf->varsCold);
    free(cnf->vals);
    PQDestroy(cnf->pq);
    FreeQueue(cnf->toBeImpliedQ);
    FreeStack(cnf->prepushSt);
    FreeStack(cnf->d1BlockSt);
    IVSDestroy(cnf->ivs);
    free(cnf->confMarks);
    free(cnf->prepushMarks);
    FreeStack(cnf->clsLitsSt);
    FreeStack(cnf->recClsSt);
    FreeStack(cnf->coneSt);
    free(cnf->lvlMaxLayer);
    free(cnf->layers);
    free(cnf->lvlUipMark);
    free(cnf);
}
