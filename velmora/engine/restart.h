// Restarts: when they happen, the clauses they add, the interval strategies.
#pragma once

#include "cnf.h"

void Restart(Cnf *cnf);
void RestartsClsManage(Cnf *cnf);
void RestartAddCls(Cnf *cnf);
void AddClsOnRestart(Cnf *cnf);
// One D2 decision, newest decision-like entry, some D1 below, no record replay.
bool IfSingleD2Shape(Cnf *cnf);
