/*
 * Writes verdict, model and counters to standard output in the line format of SAT competitions,
 * where the first letter, s, v or c, tells the kind of line.
 */
#include "output.h"

#include <cinttypes>
#include <cstdio>

int PrintStatusLine(int algResult) {
    switch (algResult) {
    case 1: fputs("s SATISFIABLE\n", stdout); return 10;
    case 2: fputs("s UNSATISFIABLE\n", stdout); return 20;
    default: fputs("s UNKNOWN\n", stdout); return 0;
    }
}

uint32_t ModelLastVar(uint32_t usedVars, uint32_t declaredVars) {
    constexpr uint32_t kCheapUnused = 1u << 20;
    if (declaredVars <= usedVars) return usedVars;
    // With 1000 used and 2000000 declared, 1999000 are unused, above both limits, so the model
    // stops at 1000. With 1500000 used, the 500000 unused are few enough and all are listed.
    const uint32_t unused = declaredVars - usedVars;
    return unused <= kCheapUnused || unused <= usedVars ? declaredVars : usedVars;
}

// Unassigned variables are left out but still count towards the line break.
void ModelPrint(const Cnf* cnf, uint32_t lastVar) {
    fputs("v ", stdout);
    for (uint32_t i = 1; i <= lastVar; i++) {
        // vars has records only up to varsNum, so higher numbers must not index it.
        const IvsEntry* e = i <= cnf->varsNum ? IvsEntryOf(cnf, &cnf->vars[i]) : nullptr;
        if (e) printf(e->lit < 0 ? "-%" PRIu32 " " : "%" PRIu32 " ", i);
        if (i > cnf->varsNum) printf("-%" PRIu32 " ", i);
        // A lastVar of 40 therefore ends in a line holding just the 0.
        if (i % 20 == 0) fputs("\nv ", stdout);
    }
    fputs("0\n", stdout);
    fflush(stdout);
}

void PrintStatistics(const Cnf* cnf, double seconds) {
    printf("c Time=%5.5f; Nodes=%" PRIu64 "; D2ConfsChk=%" PRIu64 "; D2ConfsNotChk=%" PRIu64 "\n",
           seconds, cnf->nodesNum, cnf->d2ConfsChk, cnf->d2ConfsNotChk);
    printf("c D2ConfsChkMinImplLvl=%" PRIu32 "; RestartsNum=%" PRIu64
           "; RestartsClsAddNum=%" PRIu64 "; D1MinDept=%" PRIu32 "\n",
           cnf->d2ConfsChkMinImplLvl, cnf->restartsNum, cnf->restartsClsAddNum, cnf->d1MinDept);
}
