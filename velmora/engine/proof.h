// DRAT proof of an UNSATISFIABLE answer: every clause the search learns as a
// fact is written as an addition, every such clause freed as a deletion, and
// the empty clause ends the proof. Writing goes through one buffer; a run
// without a proof has no Proof and skips every call at its null check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct CCBox;
struct Cnf;
struct ProofTree;

struct Proof {
    FILE *file;
    bool binary;
    bool failed;     // a write failed: the proof is incomplete
    ProofTree *tree; // the branch lemmas' bookkeeping, from ProofAttach to ProofDetach
    size_t used;
    unsigned char buf[1 << 16];
};

// Opens path for writing; NULL when it cannot be created.
Proof *ProofOpen(const char *path, bool binary);
// Flushes and closes; false when any write failed.
bool ProofClose(Proof *p);

// One clause line: ProofBegin, the literals, ProofEnd.
// ProofBegin starts an addition or a deletion; ProofLit writes one literal.
void ProofBegin(Proof *p, bool deletion);
void ProofLit(Proof *p, int32_t lit);
void ProofEnd(Proof *p);

// The literals of a recorded clause, given by any of its cells.
void ProofClause(Proof *p, CCBox *cell, bool deletion);
// Writes the addition of the unit clause lit.
void ProofUnit(Proof *p, int32_t lit);

// Marks a recorded clause as written, so that freeing it writes its deletion.
void ProofAddRecorded(Cnf *cnf, CCBox *last);
// Writes the deletion of a recorded clause that was written; nothing otherwise.
void ProofDeleteRecorded(Cnf *cnf, CCBox *last);

// A clause derived at a conflict, literal by literal, so that the branch
// lemmas know what the refutation rests on (prooftree.h).
// ProofNoteLit adds a literal, ProofNoteEnd closes the clause.
void ProofNoteLit(Cnf *cnf, int32_t lit);
void ProofNoteEnd(Cnf *cnf);
