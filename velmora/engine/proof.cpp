/*
 * Turns clauses into DRAT proof lines, textual or binary, gathered in the buffer of Proof and
 * written out when it runs short of room or at closing. A line takes ProofBegin, one ProofLit per
 * literal, then ProofEnd, in that order. A write error stops nothing: it stays in failed until
 * ProofClose returns it.
 */
#include "proof.h"

#include <cstdlib>

#include "alloc.h"
#include "cnf.h"

Proof *ProofOpen(const char *path, bool binary) {
    FILE *f = fopen(path, binary ? "wb" : "w");
    if (!f) return nullptr;
    Proof *p = static_cast<Proof *>(XMalloc(sizeof(Proof)));
    p->file = f;
    p->binary = binary;
    p->failed = false;
    p->used = 0;
    p->tree = nullptr;
    return p;
}

static void Flush(Proof *p) {
    if (p->used && fwrite(p->buf, 1, p->used, p->file) != p->used) p->failed = true;
    // Emptied even after a failed write, so the callers that go on appending still find room.
    p->used = 0;
}

bool ProofClose(Proof *p) {
    if (!p) return true;
    Flush(p);
    if (fclose(p->file) != 0) p->failed = true;
    bool ok = !p->failed;
    // Leaves p->tree alone; ProofDetach frees that and must run before, while p still exists.
    free(p);
    return ok;
}

// Room for the longest item: a text literal with its blank, or a binary one.
static inline void Reserve(Proof *p) {
    if (p->used + 16 > sizeof p->buf) Flush(p);
}

void ProofBegin(Proof *p, bool deletion) {
    Reserve(p);
    if (p->binary)
        p->buf[p->used++] = deletion ? 'd' : 'a';
    else if (deletion) {
        p->buf[p->used++] = 'd';
        p->buf[p->used++] = ' ';
    }
}

void ProofLit(Proof *p, int32_t lit) {
    Reserve(p);
    if (p->binary) {
        // The sign goes into the lowest bit, then seven bits per byte follow, low ones first: -64
        // gives 129, written as 0x81 0x01.
        uint32_t u = lit < 0 ? 2u * uint32_t(-lit) + 1 : 2u * uint32_t(lit);
        while (u > 0x7f) {
            p->buf[p->used++] = uint8_t(0x80 | (u & 0x7f));
            u >>= 7;
        }
        p->buf[p->used++] = uint8_t(u);
        return;
    }
    char digits[12];
    int n = 0;
    uint32_t u = lit < 0 ? uint32_t(-lit) : uint32_t(lit);
    do {
        // Digits come out lowest first, so the loop below copies them backwards.
        digits[n++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (lit < 0) p->buf[p->used++] = '-';
    while (n)
        p->buf[p->used++] = uint8_t(digits[--n]);
    p->buf[p->used++] = ' ';
}

void ProofEnd(Proof *p) {
    Reserve(p);

    if (p->binary) {
        p->buf[p->used++] = 0;
    } else {
        p->buf[p->used++] = '0';
        p->buf[p->used++] = '\n';
    }
}

void ProofClause(Proof *p, CCBox *cell, bool deletion) {
    ProofBegin(p, deletion);
    CCBox *first = FirstCell(cell);
    for (uint32_t k = 0; k < HeaderOf(cell)->len; ++k)
        ProofLit(p, first[k].lit);
    ProofEnd(p);
}

void ProofUnit(Proof *p, int32_t lit) {
    ProofBegin(p, false);
    ProofLit(p, lit);
    ProofEnd(p);
}

void ProofAddRecorded(Cnf *cnf, CCBox *last) {
    ProofClause(cnf->proof, last, false);
    last->bits2 |= ccInProof;
}

void ProofDeleteRecorded(Cnf *cnf, CCBox *last) {
    // The mark sits in the last cell only, and the literals are read here, so call this before the
    // clause is freed.
    if (last->bits2 & ccInProof) ProofClause(cnf->proof, last, true);
}
