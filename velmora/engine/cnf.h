// The records of the learning solver: the solver context Cnf, the
// per-variable record Var, clause blocks (header, cells, trailer) with their
// intrusive links, and the small records every module shares. Read this file
// first; every routine of the solver takes a Cnf* as its first argument.
//
// Glossary. The design's names are kept, so the code can be matched with it;
// they are built from these abbreviations and stems:
//   D1          first branch of a decision: the value tried first
//   D2          second branch: a D1 decision flipped after a conflict
//   D           a decision proper, D1 or D2 (dNum, lastD, prevD); in the
//               search loop also the newest D2 decision
//   Dec         a decision-like entry: D1, D2, a replayed (Conf) literal or one
//               taken from the AIS; each opens a level (lastDec, prevDec)
//   L           in the search loop, the newest decision-like entry
//   AIS, Ais,   active implication set: learned literals asserted, oldest
//   AddImplSt   first, before any new decision
//   IVS, Ivs    implied-variable stack: the assignment trail
//   Impl, Imply assign a literal (push it and propagate); Unimply unassigns
//   CC          a clause block, or the cell that stands for it in a list; in
//               addedCC, DelCCs a recorded conflict clause
//   CCBox       one literal cell of a clause block
//   Cls, Clss   clause, clauses
//   Conf, Confs conflict; also a conflict record: a clause of the negated
//               decisions of one conflict's implication cone
//   Chk         checking: after a flip, a record's literals are replayed one by
//               one to see whether the record still leads to a conflict
//   Contr       contradiction: a literal asked for a variable that holds the
//               other value (contrLitConf, aisContrConf)
//   Circ        circumstance of a conflict (ConfCirc)
//   Rfais       reason for the AIS: the reason clauses of AIS literals, listed
//               at the variable of their cell len-2 (rfaisLst)
//   Bot2        second from the bottom: cell len-2 of a clause; bot2Lst holds
//               recorded clauses that wait to be watched until that cell's
//               variable is unassigned
//   Emerg       emergency: d1EmergOrd keeps a cell's d1Arr slot once its
//               nextInd serves the literal chain
//   FuthExSt    further exploration step: PassToNextConf{Bef,Aft}FuthExSt move
//               to the next record before or after the replay was explored on
//   D1Block     single-conflict block: the held-back (prepushed) decisions
//               replayed at a conflict
//   Prepush     holding decisions back on prepushSt until a conflict shows
//               which of them take part
//   1UIP, Uip   first unique implication point (first-UIP clause)
//   PQ, Q, qs   priority queue of decision scores, queue, its buckets
//   Heur        decision score (heurPos, heurNeg)
//   WList, Wch  watch list, watch; WCCBox a watched cell
//   St, Lst,    stack, list, array, index, level, position, count
//   Arr, Ind, Lvl, Pos, Num
//   Rec         record (a clause), recorded; Del, Rem, Ins, Incr delete,
//               remove, insert, increase; Aft, Bef after, before; Prep prepare;
//               Dept depth; ImplLvl a stack position
//   If          a flag (ifGetFirst) or a yes/no question (IfAddToAis)
//   NoTcl       a bare label on the reader and the build: it means nothing
//   trailing _  the worker behind the routine of the same name without it
//               (GetVarsInConf_, RecClsAndConf_, PrePushGetVarsInConf_)
// Names the code adds beside the design's are plain words (UndoWholeStack,
// NewestSecondBranchVar, ClauseArena).
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "containers.h"

// ---------------------------------------------------------------------------
// Literals and markers

// Two values of toBeImpliedQ with a fixed meaning: 0 marks a conflict found
// while implying, kDecisionMarker asks for a decision from the priority queue.
constexpr int32_t kDecisionMarker = 1000000000;

// The variable of a literal.
inline int32_t LitVar(int32_t lit) {
    return lit < 0 ? -lit : lit;
}

// ---------------------------------------------------------------------------
// Status bits of Var::stat

enum : uint32_t {
    statUnset = 0x001,   // not on the stack (unassigned or queued)
    statOnIvs = 0x002,   // on the implied-variable stack
    statTrue = 0x004,    // (to be) true
    statFalse = 0x008,   // (to be) false
    statD1 = 0x010,      // first-branch decision
    statD2 = 0x020,      // second branch: a flipped decision
    statConf = 0x040,    // replayed from a conflict record being checked
    statImplied = 0x080, // implied by a clause
    statAis = 0x100,     // implied from the active implication set
};

// The stat a literal is queued with: how it comes (statD1, statD2, statConf,
// statImplied or statAis), its value by the sign, and statUnset until pushed.
constexpr uint32_t QueuedStat(uint32_t kind, int32_t lit) {
    return kind | statUnset | (lit > 0 ? statTrue : statFalse);
}

// Role of a variable in the active implication set (Var::aisType).
enum AisType : uint8_t {
    aisNotListed = 0,       // not in the set
    aisWaiting = 1,         // listed, waiting to be implied
    aisPushedDecision = 2,  // pushed as a first-branch, conflict-check or set decision
    aisRelistPositive = 3,  // listed again with +v when unassigned
    aisRelistNegative = 4,  // listed again with -v when unassigned
    aisPushedFromSet = 5,   // pushed as a decision taken from the set
    aisReasonReplaced = 6,  // its reason clause was replaced by a better one
    aisImpliedSame = 7,     // implied by a clause with the literal of its node
    aisImpliedOpposite = 8, // implied with the opposite literal: a contradiction
};

// Where the search stands after a restart (Cnf::restartState); a conflict
// brings it back to restartNone.
enum RestartState : uint8_t {
    restartNone = 0,
    restartJustDone = 1,    // restarted, no decision taken yet
    restartDecided = 2,     // first decision taken; the queue's ifGetFirst was clear
    restartGetFirstOff = 3, // first decision taken with ifGetFirst switched off for it
};

// Circumstance of a conflict (DetermineConfCirc), which decides how the
// conflict is analysed and backtracked. L is the newest decision-like entry,
// D the newest second-branch decision.
enum ConfCirc : uint8_t {
    circD1 = 0,            // L is a first-branch decision
    circD2 = 1,            // L is a second-branch decision
    circAisNoChk = 2,      // L comes from the set; D checks no record
    circAisChk = 3,        // L comes from the set; D checks a record
    circChkReplay = 4,     // a clause conflict while L is a replayed literal
    circContrImplied = 5,  // contrLitConf at a variable implied by a clause
    circAisContrNoChk = 6, // aisContrConf; D checks no record
    circAisContrChk = 7,   // aisContrConf; D checks a record
    circContrOther = 8,    // contrLitConf otherwise
};

// Option bits of Cnf::flags.
enum : uint32_t {
    flagGetFirst = 1u << 0,
    flagLittleRand = 1u << 1,
    flagAlwaysSet = 1u << 2,
    flagSortInImply = 1u << 3,
    flagClsOnRestart = 1u << 5,
    flagLessSign = 1u << 6,
    flagAddClsAftConfChk = 1u << 7,
    flagPrepush = 1u << 9,
};

// ---------------------------------------------------------------------------
// Clause blocks
//
// A clause of n >= 2 literals is one block: the header CC, n cells CCBox,
// then the trailer. Every cell knows its own index, so the header and the
// trailer are reached from any cell in constant time. Input clauses carry
// only the two watch links of the trailer; recorded clauses carry the whole
// CCTrailer followed by k d1Arr links.

struct CCBox {
    int32_t nextInd; // linkFlag set: next cell of the literal chain (-1 ends);
                     // clear: the cell's slot in d1Arr
    int32_t ind;     // own index, 0..len-1
    int32_t lit;
    uint8_t bits;  // cell bits; clause bits in the last cell
    uint8_t bits2; // clause bits, last cell only
};

// Bits of CCBox::bits.
enum : uint8_t {
    ccKindMask = 0x03,   // last cell: clause kind 0..3
    ccStampValid = 0x04, // last cell: ccStamp is meaningful
    ccLinkFlag = 0x08,   // nextInd is a chain index, not a d1Arr slot
    ccDelUsedConfOwner = 0x10,
    ccInDelCls = 0x40,  // last cell: in the delClsLst of delClsLit
    ccRecordBit = 0x80, // last cell: used by clause recording
};

// Bits of CCBox::bits2. The first five are clause bits of the last cell; the
// membership bits let every list be left safely before a block is freed.
enum : uint8_t {
    ccWatched = 0x01,      // recorded clause is watched or waits in a bot2Lst
    ccFromIvs = 0x02,      // recorded from the stack by RecClsFromConfIVSVars
    ccFirstUip = 0x04,     // first-UIP clause
    ccInRfais = 0x08,      // registered in the rfaisLst of its cell len-2
    ccInBot2 = 0x10,       // waits in the bot2Lst of its cell len-2
    ccInD1Lst = 0x20,      // any cell: linked in its variable's d1ConfLst
    ccInDelUsedLst = 0x40, // any cell: linked in its variable's delUsedConfLst
    ccInProof = 0x80       // last cell: written to the proof as an addition
};

// Clause kinds (CCBox::bits & ccKindMask of the last cell).
enum : uint8_t {
    ccKindInput = 0,
    ccKindConflictAndOwned = 1,
    ccKindConflictOnly = 2,
    ccKindNotConflict = 3
};

// A clause handle is one of its cells; which one depends on the list.
struct CCLink {
    CCBox *prev;
    CCBox *next;
};

// Header that starts every clause block.
struct CC {
    uint32_t len;     // number of cells, at least 2
    uint32_t ccStamp; // 0 for input clauses; creation stamp of records
};

// Right behind the last cell of every clause: where its two watch-list
// entries stand, so an entry is dropped or its blocker updated in O(1).
struct WatchPos {
    uint32_t pos0; // entry of the watched cell that is not the head
    uint32_t pos1; // entry of the head cell
};

// Trailer of a recorded clause, behind its WatchPos. Input clauses have none.
struct CCTrailer {
    CCLink wchLink0; // rfaisLst link (a reason clause is not watched)
    CCLink wchLink1; // bot2Lst link while it waits to be watched
    CCLink delClsLink;
    CCLink delUsedConfLink;
    CCLink addedCCLink;
    // Order of entry into the added-clause list: the search remembers list
    // positions by this number, which stays meaningful after the clause is gone.
    uint64_t confSeq;
    int32_t delClsLit;
    // followed by d1EmergOrd, one saved d1Arr slot per cell (-1 for none),
    // padded to 8 bytes, and then by the d1Arr links
};

// Header and cells keep the trailer's links 8-byte aligned without padding.
static_assert(sizeof(CC) % alignof(CCLink) == 0 && sizeof(CCBox) % alignof(CCLink) == 0);
static_assert(sizeof(CCTrailer) % alignof(CCLink) == 0 && sizeof(WatchPos) % alignof(CCLink) == 0);

// Bytes of an input clause block of n cells: header, cells, WatchPos.
inline size_t InputClauseBlockSize(uint32_t n) {
    return sizeof(CC) + size_t(n) * sizeof(CCBox) + sizeof(WatchPos);
}
// Bytes of the per-cell d1EmergOrd array, rounded up to keep d1Arr aligned.
inline size_t D1EmergOrdBytes(uint32_t n) {
    return (size_t(n) * sizeof(int32_t) + 7) & ~size_t(7);
}
// Bytes of a recorded clause block of n cells and d1Slots d1Arr links.
inline size_t RecordedClauseBlockSize(uint32_t n, uint32_t d1Slots) {
    return sizeof(CC) + size_t(n) * sizeof(CCBox) + sizeof(WatchPos) + sizeof(CCTrailer) +
           D1EmergOrdBytes(n) + size_t(d1Slots) * sizeof(CCLink);
}

// From any cell of a block: its cell 0, its header, its last cell, its
// WatchPos, its trailer (recorded clauses only) and its d1Arr. CellsOf goes
// from a header to cell 0.
inline CCBox *FirstCell(CCBox *cell) {
    return cell - cell->ind;
}
inline CC *HeaderOf(CCBox *cell) {
    return reinterpret_cast<CC *>(FirstCell(cell)) - 1;
}
inline CCBox *CellsOf(CC *cc) {
    return reinterpret_cast<CCBox *>(cc + 1);
}
inline CCBox *LastCell(CCBox *cell) {
    return FirstCell(cell) + HeaderOf(cell)->len - 1;
}
inline WatchPos *WatchPosOf(CCBox *cell) {
    return reinterpret_cast<WatchPos *>(FirstCell(cell) + HeaderOf(cell)->len);
}
inline CCTrailer *TrailerOf(CCBox *cell) {
    return reinterpret_cast<CCTrailer *>(WatchPosOf(cell) + 1);
}
inline CCLink *D1ArrOf(CCBox *cell) {
    return reinterpret_cast<CCLink *>(reinterpret_cast<char *>(TrailerOf(cell) + 1) +
                                      D1EmergOrdBytes(HeaderOf(cell)->len));
}

// Accessors: each returns the address of a part of the clause of the cell.
// Inline, as propagation and the list walks call them on every step; the
// list routines also take them as LinkAccessor.
using LinkAccessor = CCLink *(*)(CCBox *cell);
inline CCLink *GetDelCls(CCBox *cell) {
    return &TrailerOf(cell)->delClsLink;
}
inline CCLink *GetDelUsedConf(CCBox *cell) {
    return &TrailerOf(cell)->delUsedConfLink;
}
inline CCLink *GetAddedCCList(CCBox *cell) {
    return &TrailerOf(cell)->addedCCLink;
}
// One saved slot per cell, so converting a second cell never loses the first.
inline int32_t *D1EmergOrd(CCBox *cell) {
    return reinterpret_cast<int32_t *>(TrailerOf(cell) + 1) + cell->ind;
}
inline int32_t *GetDelClsLit(CCBox *cell) {
    return &TrailerOf(cell)->delClsLit;
}
// A cell whose nextInd serves the literal chain keeps its slot in d1EmergOrd.
inline CCLink *GetD1ArrFromCC(CCBox *cell) {
    int32_t slot = (cell->bits & ccLinkFlag) ? *D1EmergOrd(cell) : cell->nextInd;
    assert(slot >= 0);
    return D1ArrOf(cell) + slot;
}
// These two count from the cell given and expect the second-last cell: two
// cells on is the last cell's WatchPos, and the trailer follows it.
inline CCLink *RfaisFromCcBox(CCBox *cell) {
    assert(uint32_t(cell->ind) + 2 == HeaderOf(cell)->len);
    return &reinterpret_cast<CCTrailer *>(reinterpret_cast<WatchPos *>(cell + 2) + 1)->wchLink0;
}
inline CCLink *Bot2FromCcBox(CCBox *cell) {
    assert(uint32_t(cell->ind) + 2 == HeaderOf(cell)->len);
    return &reinterpret_cast<CCTrailer *>(reinterpret_cast<WatchPos *>(cell + 2) + 1)->wchLink1;
}

// ---------------------------------------------------------------------------
// Small records

// Node of the active implication set; one per variable, inside its Var, so
// the links are variable numbers (0 for none).
struct AisNode {
    int32_t newer;
    int32_t older;
    int32_t lit;
};

struct IvsEntry {
    int32_t prevD1;
    int32_t prevD2;
    int32_t prevD;
    int32_t prevDec;
    int32_t lit;
};

// Implied-variable stack: the assignment trail.
struct Ivs {
    IvsEntry *entries;
    uint32_t num;
    int32_t dNum;
    int32_t d1Num;
    int32_t d2Num;
    int32_t lvl;
    int32_t size;
    int32_t d1NumNoD2;
    int32_t top;
    int32_t lastD1;
    int32_t lastD;
    int32_t lastD2;
    int32_t lastDec;
};

// Queue nodes live in one array of the queue and link by index: entries 1 to
// varsNum are the variables' nodes, the rest the buckets' sentinels.
struct PQNode {
    int32_t lit; // variable times its preferred sign
    int32_t prev;
    int32_t next;
};

// A bucket is a doubly linked list between two sentinel nodes.
struct PQBucket {
    int32_t first;
    int32_t last;
};

struct PQ {
    uint16_t qsNum;
    int32_t maxQ; // highest non-empty bucket, -1 when empty; 32-bit as qsNum may pass 32767
    uint8_t ifGetFirst;
    double maxInterval;
    double qbWidth;
    PQBucket *qbs;
    PQBucket spare; // sentinels of the bucket a rescale merges into
    PQNode *nodes;
};

// ---------------------------------------------------------------------------
// Watch lists: per literal an array of entries in list order, the front of
// the list at the end of the array. A removed entry becomes a hole (head
// 0) and holes are squeezed out when the array is full, so the order of
// the live entries never changes. The blocker is the clause's other watched
// literal: when it is true the clause is left alone without being touched.
// Every array lies in one store and is named by its offset there, so a list
// record is 16 bytes and the store may move as a whole.

struct Watch {
    uint32_t head; // handle of the clause's head cell; 0 for a hole
    int32_t blocker;
};

struct WList {
    uint32_t off;  // first entry in the store
    uint32_t size; // entries used, holes included
    uint32_t cap;
    uint32_t occ; // watched or watchable clauses holding the literal
};

// Index of a literal's list: 2v for +v, 2v+1 for -v.
inline uint32_t LitCode(int32_t lit) {
    return lit > 0 ? 2u * uint32_t(lit) : 2u * uint32_t(-lit) + 1;
}

// ---------------------------------------------------------------------------
// Every clause block lives in one stretch of reserved address space: the
// input clauses at its start in file order, the recorded ones behind them in
// 1 MB chunks. A clause cell is then named by a 32-bit handle (its offset in
// 8-byte words), and the stretch goes back to the system at once at the end.
// Pages are only backed once they are written. A deleted recorded block goes
// to the free list of its size class; each recorded block is one 8-byte word
// (its size class) followed by the clause block itself.

constexpr uint32_t kRecordedSizeClasses = 123; // see RecordedSizeClassOf in clause.cpp

struct ClauseArena {
    uint8_t *base;
    size_t reserved;
    size_t used;  // bytes handed out: the input clauses, then the chunks
    uint8_t *cur; // free room of the newest chunk
    uint8_t *end;
    uint64_t *freeLst[kRecordedSizeClasses]; // free blocks, linked through their second word
};

// ---------------------------------------------------------------------------
// Per-variable records, split by use. Var holds what pushing, propagation,
// unassignment and the heuristic read; VarWarm and VarCold, in arrays of
// their own indexed by the same number, the conflict-analysis counters and
// links, and the clause lists and conflict-checking state. Every VarWarm and
// VarCold field starts at zero, so the build never touches those arrays and
// their pages cost nothing until the search uses a variable.

struct Var {
    uint16_t stat;
    uint8_t aisType; // AisType: role in the active implication set
    uint8_t d1Mark;
    uint32_t reason; // handle of the implying clause's cell, 0 for none
    // Its stack entry while assigned (index + 1 into ivs->entries, 0 while
    // unassigned); the entry's lit gives the value.
    int32_t ivsSlot;
    int32_t ivsPos;
    int32_t lvl;
    uint32_t pushStamp;
    int32_t layer;
    uint32_t heurStamp;
    double heurPos;
    double heurNeg;
    uint32_t confsInvolved;
    // Its node of the active implication set lives in the record itself: no
    // block of its own, and no pointer to follow. Its queue node is entry var
    // of the queue's node array.
    AisNode aisNode;
};
// One cache line: propagation reaches a variable through one fetch, and the
// index of a record is a shift away from its address.
static_assert(sizeof(Var) == 64);

// What conflict analysis and the checking decisions read, apart from the
// records propagation walks; zero at the start like VarCold.
struct VarWarm {
    int32_t uipMark;
    // Next variable of the layer list this one is in (0 ends the list); the
    // derivation only walks these lists forwards.
    int32_t layerLink;
    int32_t lastD2Lit;
    uint32_t usedConfsNum;
    uint32_t d1ConfsNum;
};

struct VarCold {
    // Read on every unassignment.
    CCBox *delUsedConfLst;
    CCBox *bot2Lst;
    CCBox *delClsLst;
    CCBox *rfaisLst;
    CCBox *aisCls;
    CCBox *aisPrevCls;
    CCBox *d1ConfLst;
    CCBox *chkConf;
    CCBox *chkCursor;
    // confSeq of addedCCTail (0 for an empty list) at the push as D1, as D2,
    // and when checking started or last advanced.
    uint64_t addedCCTailAtD1;
    uint64_t addedCCTailAtD2;
    uint64_t addedCCTailAtChk;
    uint32_t confsNumAtPush;
    uint32_t confsInvolvedAtChk;
    uint32_t chkConfsNum;
    uint32_t confsInvolvedAtD2;
    uint8_t ifChkConfs;
};

// ---------------------------------------------------------------------------
// The solver context

struct Proof;

struct Cnf {
    // Hot: touched on every push, implication and decision.
    Var *vars;         // varsNum+1 entries, entry 0 unused
    VarWarm *varsWarm; // likewise
    VarCold *varsCold; // likewise
    Queue *toBeImpliedQ;
    Ivs *ivs;
    PQ *pq;
    uint32_t varsNum;
    uint32_t stamp;
    uint32_t confsNum;
    uint32_t heurEpoch;
    uint32_t flags;
    uint8_t ifPrepushNow;
    uint8_t ifConfToChkSame;
    uint8_t restartState; // RestartState
    uint8_t ifAdd1UipClause;
    uint8_t ifGetFirstBackAftRestart;
    double maxMinHeur;

    // Parameters.
    int32_t maxClsLen;
    int32_t maxConfLen;
    int32_t cutOff;
    int32_t clsDensity;
    int32_t max1UIPLenToRec;
    int32_t incrHeur1UIP;
    int32_t restartsStrategy;
    int32_t restartDelayTimes;
    int32_t restartsMaxClssToRec;
    uint32_t restartAft;
    uint32_t restartAdd;
    double notCheckConfsFrom;

    // Input clauses, back to back at the start of the clause arena.
    uint8_t *clsPool;
    size_t clsPoolSize;
    ClauseArena clauseArena;

    // Watch lists, 2*(varsNum+1) of them, and the store of their arrays. A
    // list that outgrows its room moves to the store's free end; its old
    // room is reclaimed when the store is laid out afresh.
    WList *wLists;
    Watch *wStore;
    size_t wStoreUsed; // entries handed out
    size_t wStoreCap;
    // The list Imply walks and the index of the entry it visits, moved along
    // when that list's holes are squeezed out.
    WList *walkList;
    uint32_t walkCursor;
    // Per variable its value bits (statTrue, statFalse) of stat, pending
    // values included: the blocker test reads one byte instead of a record.
    uint8_t *vals;

    // Other containers.
    Stack *prepushSt;
    Stack *d1BlockSt;
    Stack *clsLitsSt;
    Stack *recClsSt;
    Stack *coneSt; // variables whose reasons the cone walks still have to visit
    int32_t *confMarks;
    int32_t *prepushMarks;
    int32_t *lvlMaxLayer;
    int32_t *layers; // per layer, the first variable of its list (0 when empty)
    int32_t *lvlUipMark;
    CCBox contrLitConf; // only its address is used
    CCBox aisContrConf; // only its address is used

    // Run state.
    int32_t confVar;
    int32_t confMinIvsPos;
    int32_t keepConfsFromIvsPos;
    int32_t topIvsNum;
    int32_t delClsOwnerVar;
    int32_t uipRound;
    int32_t aisHead; // variables whose node is newest / next to imply; 0 for none
    int32_t aisNext;
    CCBox *addedCCHead;
    CCBox *addedCCTail;
    uint64_t addedCCSeq; // confSeq given to the latest clause appended
    CCBox *confToChk;
    CCBox *keptAisConf;
    int32_t uipLowLst; // first variable of the list outside the layers, 0 when empty
    uint32_t nextRestart;
    uint32_t restartAddCur;
    int32_t restartDelayCnt;
    uint32_t savedNextRestart;
    uint32_t savedRestartAdd;
    uint32_t short1UIPNum;
    uint32_t long1UIPNum;

    // Statistics. The counters are 64-bit so long runs print true values;
    // the two minima keep the 32-bit "none" sentinel 0xFFFFFFFF.
    uint64_t nodesNum;
    uint64_t d2ConfsChk;
    uint64_t d2ConfsNotChk;
    uint64_t restartsNum;
    uint64_t restartsClsAddNum;
    uint32_t d2ConfsChkMinImplLvl;
    uint32_t d1MinDept;

    Proof *proof; // NULL unless a proof is written
};

// ---------------------------------------------------------------------------
// Intrusive list routines. None allocates or checks membership: callers
// keep track of it through the clause bits.

// Puts the clause of handle cls first in the list at *head, through link.
void InsCCIntoLstBeg(Cnf *cnf, CCBox **head, CCBox *cls, LinkAccessor link);
// Takes cls out of the list at *head; its own link is left as it was.
void RemCCFromLst(Cnf *cnf, CCBox **head, CCBox *cls, LinkAccessor link);
// Appends cls (a last cell) to the added-clause list, giving it the next confSeq.
void InsToEndOfConfLst(Cnf *cnf, CCBox *cls);
// Takes cls out of the added-clause list, moving addedCCTail back when needed.
void RemFromConfLst(Cnf *cnf, CCBox *cls);

// Reserves the arena and returns the start of its zeroed room for the input
// clauses, inputBytes long.
uint8_t *ClauseArenaCreate(ClauseArena *arena, size_t inputBytes);
// Releases the arena, every clause block in it.
void ClauseArenaFree(ClauseArena *arena);
// Allocates a zeroed recorded clause block of n cells and d1Slots d1Arr
// links with every per-cell saved slot at -1; returns its last cell.
CCBox *AllocRecordedClause(Cnf *cnf, uint32_t n, uint32_t d1Slots);
// Gives the block of a recorded clause back to the pool.
void FreeRecordedBlock(Cnf *cnf, CCBox *cell);
// Pops the n literals of st into a new recorded clause (no d1Arr) as their
// negations, newest literal in cell 0, chained from the last cell down like an
// input clause; returns the last cell.
CCBox *RecordedClauseFromStack(Cnf *cnf, Stack *st, int32_t n);

// ---------------------------------------------------------------------------
// Small accessors every floor of the engine reads.

// The record of a literal's variable.
inline Var *VarOf(Cnf *cnf, int32_t lit) {
    return &cnf->vars[LitVar(lit)];
}
// Handles of clause cells in the arena (never 0: a header precedes every cell).
inline uint32_t HandleOf(const Cnf *cnf, const CCBox *cell) {
    return uint32_t((reinterpret_cast<const uint8_t *>(cell) - cnf->clauseArena.base) >> 3);
}
// The arena base may be passed in directly by a loop that keeps it in a register.
inline CCBox *CellOfHandle(uint8_t *base, uint32_t h) {
    return reinterpret_cast<CCBox *>(base + (size_t(h) << 3));
}
inline CCBox *CellOfHandle(const Cnf *cnf, uint32_t h) {
    return CellOfHandle(cnf->clauseArena.base, h);
}
// The number of a variable from its record, and its VarWarm and VarCold.
inline int32_t VarIndex(const Cnf *cnf, const Var *v) {
    return int32_t(v - cnf->vars);
}
inline VarWarm *WarmOf(Cnf *cnf, const Var *v) {
    return &cnf->varsWarm[VarIndex(cnf, v)];
}
inline const VarWarm *WarmOf(const Cnf *cnf, const Var *v) {
    return &cnf->varsWarm[VarIndex(cnf, v)];
}
inline VarCold *ColdOf(Cnf *cnf, const Var *v) {
    return &cnf->varsCold[VarIndex(cnf, v)];
}
inline const VarCold *ColdOf(const Cnf *cnf, const Var *v) {
    return &cnf->varsCold[VarIndex(cnf, v)];
}
// The cell of the clause that implied the variable (NULL for none), and
// its setter.
inline CCBox *ReasonOf(const Cnf *cnf, const Var *v) {
    return v->reason ? CellOfHandle(cnf, v->reason) : nullptr;
}
inline void SetReason(Cnf *cnf, Var *v, const CCBox *cell) {
    v->reason = cell ? HandleOf(cnf, cell) : 0;
}
// The variable's stack entry, NULL while it is not on the stack.
inline IvsEntry *IvsEntryOf(const Cnf *cnf, const Var *v) {
    // A variable's slot and its entry name each other.
    assert(!v->ivsSlot || LitVar(cnf->ivs->entries[v->ivsSlot - 1].lit) == VarIndex(cnf, v));
    return v->ivsSlot ? &cnf->ivs->entries[v->ivsSlot - 1] : nullptr;
}
// Neither true nor false, queued values counting as set.
inline bool VarIsFree(const Var *v) {
    return (v->stat & (statTrue | statFalse)) == 0;
}
// Every change of a variable's value bits goes through here.
inline void SetStat(Cnf *cnf, Var *v, uint32_t stat) {
    assert((stat & (statTrue | statFalse)) != (statTrue | statFalse));
    v->stat = uint16_t(stat);
    cnf->vals[VarIndex(cnf, v)] = uint8_t(stat & (statTrue | statFalse));
}
// The value bytes may be passed in directly by a loop that keeps them in a register.
inline bool BlockerIsTrue(const uint8_t *vals, int32_t lit) {
    return (vals[LitVar(lit)] & (lit > 0 ? statTrue : statFalse)) != 0;
}
inline bool BlockerIsTrue(const Cnf *cnf, int32_t lit) {
    return BlockerIsTrue(cnf->vals, lit);
}
// The variable of the stack entry at index entry.
inline Var *EntryVar(Cnf *cnf, int32_t entry) {
    return &cnf->vars[LitVar(cnf->ivs->entries[entry].lit)];
}
// Layer of a literal queued as a new decision-like assignment.
inline int32_t NextDecLayer(const Cnf *cnf) {
    return cnf->lvlMaxLayer[cnf->ivs->lvl] + 1;
}
