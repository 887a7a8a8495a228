// DIMACS CNF reader: one buffered pass over the file into a flat literal list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The clauses kept by the reader, in file order, each as its literals
// followed by 0. A lone 0 is the empty clause. Repeated literals appear once;
// tautologies are not in the list.
struct ClsList {
    int32_t *lits;
    size_t litsLen; // entries used, terminators included
    size_t litsCap;
    int32_t varsNum; // from the problem line
    int32_t maxVar;  // the largest variable in any clause of the file, 0 when none
    uint32_t clsNum; // clauses kept, unit and empty clauses included
    int32_t clsAnnounced; // the clause count of the problem line
    uint64_t clsInFile;   // clauses ended by a 0 in the file, dropped ones included
    size_t poolSize; // bytes of the input clause blocks of 2+ literals
    bool hasEmptyCls;
};

// Reads the whole stream, plain or compressed (gzip, bzip2, xz, lzma, told by
// the first bytes). On malformed input, a damaged compressed stream or a read
// error prints one "c " line naming the file (and the line) and the fault to
// messages and returns false; the list is then empty. fileName only labels
// that message.
bool ReadFromFileNoTcl(FILE *in, const char *fileName, ClsList *list, FILE *messages = stdout);
// Releases the list's literals and leaves it empty.
void FreeClsList(ClsList *list);
