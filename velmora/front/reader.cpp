#include "reader.h"

#include "alloc.h"
#include "input.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "cnf.h"

namespace {

// Whole lines out of large buffered reads. A line longer than the buffer
// makes the buffer grow, so no line is ever cut.
struct LineSource {
    InputStream input;
    char *buf;
    size_t cap;
    size_t beg;  // start of the next line
    size_t end;  // end of the data read so far
    size_t scan; // where the search for '\n' resumes
    bool eof;
};

constexpr size_t kReadChunk = 1 << 20;

bool NextLine(LineSource *src, const char **s, const char **e) {
    for (;;) {
        char *nl = static_cast<char *>(memchr(src->buf + src->scan, '\n', src->end - src->scan));
        if (nl) {
            *s = src->buf + src->beg;
            *e = nl;
            src->beg = src->scan = size_t(nl - src->buf) + 1;
            return true;
        }
        src->scan = src->end;
        if (src->eof) {
            if (src->beg == src->end) return false;
            *s = src->buf + src->beg;
            *e = src->buf + src->end;
            src->beg = src->scan = src->end;
            return true;
        }
        if (src->beg > 0) {
            memmove(src->buf, src->buf + src->beg, src->end - src->beg);
            src->end -= src->beg;
            src->scan -= src->beg;
            src->beg = 0;
        }
        if (src->end == src->cap) {
            src->cap *= 2;
            src->buf = static_cast<char *>(XRealloc(src->buf, src->cap));
        }
        size_t got = ReadInputStream(&src->input, src->buf + src->end, src->cap - src->end);
        if (got == 0) {
            src->eof = true;
            // Never parse a line cut short by a failed read or a damaged stream.
            if (src->input.error[0]) return false;
        }
        src->end += got;
    }
}

// Carriage return, vertical tab and form feed separate tokens too, so CR LF
// files read like LF files.
inline bool IsSep(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
inline bool IsDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

struct Reader {
    const char *fileName;
    char message[320]; // the first fault found, "file:line: what"
    uint64_t lineNo;
    ClsList *list;
    int32_t varsNum;
    bool seenProblemLine;
    // The clause being gathered; it may span lines.
    size_t clsStart;
    bool clsOpen;
    bool clsTautology;
    // Per variable: (clause generation << 1) | sign of its literal in the
    // clause of that generation; finds repeats and complements in O(1).
    uint64_t *marks;
    size_t marksCap;
    uint64_t gen;
};

void Fail(Reader *rd, const char *fmt, ...) {
    int n = snprintf(rd->message, sizeof rd->message, "%s:%llu: ", rd->fileName,
                     (unsigned long long)rd->lineNo);
    if (n < 0 || size_t(n) >= sizeof rd->message) return;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(rd->message + n, sizeof rd->message - size_t(n), fmt, ap);
    va_end(ap);
}

const char *SkipSeps(const char *p, const char *e) {
    while (p < e && IsSep(*p))
        p++;
    return p;
}

const char *TokenEnd(const char *p, const char *e) {
    while (p < e && !IsSep(*p))
        p++;
    return p;
}

// Long tokens are shortened in messages.
int ShownLen(const char *s, const char *e) {
    return e - s > 40 ? 40 : int(e - s);
}

// Parses a whole token as a decimal integer: optional '-', then digits only.
// Magnitudes beyond 2^32 saturate, which every caller rejects.
bool ParseInt(const char *s, const char *e, bool *neg, uint64_t *mag) {
    *neg = s < e && *s == '-';
    const char *p = s + (*neg ? 1 : 0);
    if (p == e) return false;
    uint64_t v = 0;
    for (; p < e; p++) {
        if (!IsDigit(*p)) return false;
        if (v <= UINT32_MAX) v = v * 10 + uint64_t(*p - '0');
    }
    *mag = v;
    return true;
}

void AppendLit(ClsList *list, int32_t lit) {
    if (list->litsLen == list->litsCap) {
        list->litsCap = list->litsCap ? list->litsCap * 2 : 1 << 16;
        list->lits = static_cast<int32_t *>(XRealloc(list->lits, list->litsCap * sizeof(int32_t)));
    }
    list->lits[list->litsLen++] = lit;
}

void GrowMarks(Reader *rd, uint32_t var) {
    size_t cap = rd->marksCap ? rd->marksCap * 2 : 1024;
    if (cap <= var) cap = size_t(var) + 1;
    if (cap > size_t(rd->varsNum) + 1) cap = size_t(rd->varsNum) + 1;
    rd->marks = static_cast<uint64_t *>(XRealloc(rd->marks, cap * sizeof(uint64_t)));
    memset(rd->marks + rd->marksCap, 0, (cap - rd->marksCap) * sizeof(uint64_t));
    rd->marksCap = cap;
}

void MarkLit(Reader *rd, int32_t lit) {
    uint32_t var = uint32_t(LitVar(lit));
    if (var >= rd->marksCap) GrowMarks(rd, var);
    rd->marks[var] = (rd->gen << 1) | uint64_t(lit < 0);
}

// A repeated literal counts once; a literal next to its complement makes the
// clause a tautology, which is dropped once its "0" is read. Short clauses
// are searched directly, which spares a random access into the marks per
// literal; a clause that grows long switches to the marks.
constexpr size_t kShortClause = 16;

void AddLit(Reader *rd, uint32_t var, bool neg) {
    ClsList *list = rd->list;
    int32_t lit = neg ? -int32_t(var) : int32_t(var);
    size_t n = list->litsLen - rd->clsStart;
    rd->clsOpen = true;
    if (int32_t(var) > list->maxVar) list->maxVar = int32_t(var);
    if (n < kShortClause) {
        for (const int32_t *p = list->lits + rd->clsStart; p < list->lits + list->litsLen; p++) {
            if (*p == lit) return;
            if (*p == -lit) {
                rd->clsTautology = true;
                return;
            }
        }
    } else {
        if (n == kShortClause) // first long literal: mark the clause so far
            for (size_t i = rd->clsStart; i < list->litsLen; i++)
                MarkLit(rd, list->lits[i]);
        if (var >= rd->marksCap) GrowMarks(rd, var);
        uint64_t m = rd->marks[var];
        if ((m >> 1) == rd->gen) {
            if ((m & 1) != uint64_t(neg)) rd->clsTautology = true;
            return;
        }
        MarkLit(rd, lit);
    }
    AppendLit(list, lit);
}

void EndClause(Reader *rd) {
    ClsList *list = rd->list;
    size_t n = list->litsLen - rd->clsStart;
    list->clsInFile++;
    if (rd->clsTautology) {
        list->litsLen = rd->clsStart;
    } else {
        AppendLit(list, 0);
        list->clsNum++;
        if (n == 0) list->hasEmptyCls = true;
        if (n >= 2) list->poolSize += InputClauseBlockSize(uint32_t(n));
    }
    rd->clsStart = list->litsLen;
    rd->clsOpen = false;
    rd->clsTautology = false;
    rd->gen++;
}

bool ReadClauseLine(Reader *rd, const char *p, const char *e) {
    for (p = SkipSeps(p, e); p < e; p = SkipSeps(p, e)) {
        const char *s = p;
        p = TokenEnd(p, e);
        bool neg;
        uint64_t mag;
        if (!ParseInt(s, p, &neg, &mag)) {
            Fail(rd, "\"%.*s\" is not an integer", ShownLen(s, p), s);
            return false;
        }
        if (mag == 0) {
            if (p - s != 1) {
                Fail(rd, "\"%.*s\" is not a literal", ShownLen(s, p), s);
                return false;
            }
            EndClause(rd);
        } else if (mag > uint64_t(rd->varsNum)) {
            Fail(rd, "literal %.*s exceeds the variable count %d", ShownLen(s, p), s, rd->varsNum);
            return false;
        } else {
            AddLit(rd, uint32_t(mag), neg);
        }
    }
    return true;
}

bool ReadProblemLine(Reader *rd, const char *p, const char *e) {
    if (rd->seenProblemLine) {
        Fail(rd, "second problem line");
        return false;
    }
    const char *tok[4];
    const char *tokEnd[4];
    int n = 0;
    for (p = SkipSeps(p, e); p < e && n < 4; p = SkipSeps(p, e)) {
        tok[n] = p;
        p = TokenEnd(p, e);
        tokEnd[n++] = p;
    }
    bool negV, negC;
    uint64_t v, c;
    if (n < 4 || !ParseInt(tok[2], tokEnd[2], &negV, &v) ||
        !ParseInt(tok[3], tokEnd[3], &negC, &c)) {
        Fail(rd, "malformed problem line, expected \"p cnf VARIABLES CLAUSES\"");
        return false;
    }
    if ((negV && v) || (negC && c)) {
        Fail(rd, "negative count on the problem line");
        return false;
    }
    if (v > INT32_MAX || c > INT32_MAX) {
        Fail(rd, "count on the problem line is too large");
        return false;
    }
    // The clause count is not used: the clauses in the file are the formula.
    rd->varsNum = int32_t(v);
    rd->list->varsNum = int32_t(v);
    rd->list->clsAnnounced = int32_t(c);
    rd->seenProblemLine = true;
    return true;
}

// The SATLIB end line "%" may be followed only by a line "0" and blank lines;
// anything else would be clauses the formula silently loses.
bool ReadAfterEndLine(Reader *rd, const char *p, const char *e) {
    const char *t = TokenEnd(p, e);
    if (t - p == 1 && *p == '0' && SkipSeps(t, e) == e) return true;
    while (IsSep(e[-1]))
        e--;
    Fail(rd, "\"%.*s\" after the \"%%\" end line (only \"0\" and blank lines may follow it)",
         ShownLen(p, e), p);
    return false;
}

bool ReadLines(Reader *rd, LineSource *src) {
    const char *s;
    const char *e;
    bool afterEndLine = false;
    while (NextLine(src, &s, &e)) {
        rd->lineNo++;
        // Leading blanks are allowed before every kind of line.
        const char *p = SkipSeps(s, e);
        if (p == e) continue;
        if (afterEndLine) {
            if (!ReadAfterEndLine(rd, p, e)) return false;
        } else if (*p == 'c') {
            continue;
        } else if (*p == '%') {
            if (rd->clsOpen) {
                Fail(rd, "last clause has no terminating 0");
                return false;
            }
            afterEndLine = true;
        } else if (*p == 'p') {
            if (!ReadProblemLine(rd, p, e)) return false;
        } else if (rd->seenProblemLine) {
            if (!ReadClauseLine(rd, p, e)) return false;
        } else {
            Fail(rd, "clause before the problem line");
            return false;
        }
    }
    return true;
}

// Reads a damaged compressed stream to its end, so that its own fault is
// reported rather than the garbage it decoded to.
void DrainInput(LineSource *src) {
    while (ReadInputStream(&src->input, src->buf, src->cap) > 0) {
    }
}

} // namespace

bool ReadFromFileNoTcl(FILE *in, const char *fileName, ClsList *list, FILE *messages) {
    *list = ClsList{};
    LineSource src{};
    src.cap = kReadChunk;
    src.buf = static_cast<char *>(XMalloc(src.cap));
    Reader rd{};
    rd.fileName = fileName;
    rd.list = list;
    rd.gen = 1;

    bool ok = OpenInputStream(&src.input, in) && ReadLines(&rd, &src);
    if (!ok && !src.input.error[0] && src.input.format != InputFormat::Plain) DrainInput(&src);
    if (src.input.error[0]) {
        snprintf(rd.message, sizeof rd.message, "%s: %s", fileName, src.input.error);
        ok = false;
    } else if (ok && !rd.seenProblemLine) {
        Fail(&rd, "no problem line \"p cnf VARIABLES CLAUSES\" in the file");
        ok = false;
    } else if (ok && rd.clsOpen) {
        Fail(&rd, "last clause has no terminating 0");
        ok = false;
    }
    if (!ok) fprintf(messages, "c %s\n", rd.message);
    CloseInputStream(&src.input);
    free(src.buf);
    free(rd.marks);
    if (!ok) FreeClsList(list);
    return ok;
}

void FreeClsList(ClsList *list) {
    free(list->lits);
    *list = ClsList{};
}
