#include "alloc.h"
#include "cnf.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <sys/resource.h>

void InsCCIntoLstBeg(Cnf *, CCBox **head, CCBox *cls, LinkAccessor link) {
    assert(cls && cls != *head);
    assert(!*head || !link(*head)->prev); // the first member has no prev
    CCLink *l = link(cls);
    l->prev = nullptr;
    l->next = *head;
    if (*head) link(*head)->prev = cls;
    *head = cls;
}

void RemCCFromLst(Cnf *, CCBox **head, CCBox *cls, LinkAccessor link) {
    CCLink *l = link(cls);
    // Its neighbours point back at it: it is a member of this list.
    assert(l->prev ? link(l->prev)->next == cls : *head == cls);
    assert(!l->next || link(l->next)->prev == cls);
    if (!l->prev) {
        *head = l->next;
        if (l->next) link(l->next)->prev = nullptr;
    } else {
        link(l->prev)->next = l->next;
        if (l->next) link(l->next)->prev = l->prev;
    }
}

void InsToEndOfConfLst(Cnf *cnf, CCBox *cls) {
    assert(cls == LastCell(cls) && cls != cnf->addedCCTail);
    assert(!cnf->addedCCTail || !GetAddedCCList(cnf->addedCCTail)->next);
    assert(!cnf->addedCCTail == !cnf->addedCCHead);
    TrailerOf(cls)->confSeq = ++cnf->addedCCSeq;
    CCLink *l = GetAddedCCList(cls);
    l->prev = cnf->addedCCTail;
    l->next = nullptr;
    if (cnf->addedCCTail)
        GetAddedCCList(cnf->addedCCTail)->next = cls;
    else
        cnf->addedCCHead = cls;
    cnf->addedCCTail = cls;
}

void RemFromConfLst(Cnf *cnf, CCBox *cls) {
    assert(cnf->addedCCHead && cnf->addedCCTail && cls == LastCell(cls));
    assert(cls != cnf->addedCCTail || !GetAddedCCList(cls)->next);
    if (cnf->addedCCTail == cls) cnf->addedCCTail = GetAddedCCList(cls)->prev;
    RemCCFromLst(cnf, &cnf->addedCCHead, cls, GetAddedCCList);
}

// ---------------------------------------------------------------------------
// The clause arena

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

constexpr size_t kChunkBytes = size_t(1) << 20;
constexpr size_t kExactUnits = 64; // blocks up to 512 bytes have a class of their size
// 32-bit handles of 8-byte words reach 32 GB.
constexpr size_t kMaxArena = size_t(1) << 35;

// Size class of a block of `units` 8-byte words (prefix included): the exact
// size up to kExactUnits, beyond it the power of two at or above it, whose
// width picks the class (widths 7..64 give classes 65..122).
static uint32_t RecordedSizeClassOf(size_t units) {
    if (units <= kExactUnits) return uint32_t(units);
    return 58 + uint32_t(std::bit_width(units - 1));
}
// The words every block of the class has.
static size_t ClassUnits(uint32_t cls) {
    return cls <= kExactUnits ? cls : size_t(1) << (cls - 58);
}

static size_t RoundUp(size_t n, size_t to) {
    return (n + to - 1) / to * to;
}

// The whole handle range when the address space allows it. Under a limit on
// the address space the arena takes the input clauses and an eighth of the
// rest for recorded ones, so the per-variable and list arrays, which are
// about as large as the clauses, still find room.
uint8_t *ClauseArenaCreate(ClauseArena *arena, size_t inputBytes) {
    *arena = ClauseArena{};
    const size_t need = RoundUp(inputBytes, 64) + kChunkBytes;
    if (need > kMaxArena) OutOfMemory();
    size_t size = kMaxArena;
    rlimit lim;
    if (getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) {
        const size_t limit = size_t(lim.rlim_cur);
        size = std::min(size, need + (limit > need ? (limit - need) / 8 : 0));
    }
    void *p;
    while ((p = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) == MAP_FAILED) {
        if (size / 2 < need) OutOfMemory();
        size /= 2;
    }
    arena->base = static_cast<uint8_t *>(p);
    arena->reserved = size;
    AdviseHugePages(p, size);
    arena->used = RoundUp(inputBytes, 64);
    return arena->base;
}

void ClauseArenaFree(ClauseArena *arena) {
    if (arena->base) munmap(arena->base, arena->reserved);
    *arena = ClauseArena{};
}

// Bytes from the arena's unused end.
static uint8_t *ArenaTake(ClauseArena *arena, size_t bytes) {
    if (arena->reserved - arena->used < bytes) OutOfMemory();
    uint8_t *at = arena->base + arena->used;
    arena->used += bytes;
    return at;
}

static uint64_t *TakeBlock(ClauseArena *arena, uint32_t cls, size_t bytes) {
    uint8_t *at;
    if (uint64_t *b = arena->freeLst[cls]) {
        arena->freeLst[cls] = reinterpret_cast<uint64_t *>(b[1]);
        at = reinterpret_cast<uint8_t *>(b);
    } else if (bytes > kChunkBytes / 4) {
        at = ArenaTake(arena, bytes); // big blocks leave the current chunk as it is
    } else {
        if (size_t(arena->end - arena->cur) < bytes) {
            arena->cur = ArenaTake(arena, kChunkBytes);
            arena->end = arena->cur + kChunkBytes;
        }
        at = arena->cur;
        arena->cur += bytes;
    }
    POOL_UNPOISON(at, bytes);
    return reinterpret_cast<uint64_t *>(at);
}

CCBox *AllocRecordedClause(Cnf *cnf, uint32_t n, uint32_t d1Slots) {
    assert(n >= 2 && d1Slots <= n);
    const size_t ccBytes = RecordedClauseBlockSize(n, d1Slots);
    const uint32_t cls = RecordedSizeClassOf(1 + ccBytes / 8);
    uint64_t *block = TakeBlock(&cnf->clauseArena, cls, ClassUnits(cls) * 8);
    block[0] = cls;
    CC *cc = reinterpret_cast<CC *>(block + 1);
    memset(cc, 0, ccBytes);
    cc->len = n;
    CCBox *cells = CellsOf(cc);
    for (uint32_t k = 0; k < n; ++k) {
        cells[k].ind = int32_t(k);
        *D1EmergOrd(&cells[k]) = -1;
    }
    return cells + n - 1;
}

void FreeRecordedBlock(Cnf *cnf, CCBox *cell) {
    ClauseArena *arena = &cnf->clauseArena;
    uint64_t *block = reinterpret_cast<uint64_t *>(HeaderOf(cell)) - 1;
    const uint32_t cls = uint32_t(block[0]);
    block[1] = reinterpret_cast<uint64_t>(arena->freeLst[cls]);
    arena->freeLst[cls] = block;
    POOL_POISON(block + 2, ClassUnits(cls) * 8 - 16);
}

CCBox *RecordedClauseFromStack(Cnf *cnf, Stack *st, int32_t n) {
    assert(n >= 2 && n <= ElemNum(st));
    CCBox *last = AllocRecordedClause(cnf, uint32_t(n), 0);
    CCBox *first = FirstCell(last);
    for (int32_t k = 0; k < n; ++k) {
        first[k].lit = -Pop(st);
        first[k].bits = ccLinkFlag;
        first[k].nextInd = k - 1;
    }
    return last;
}
