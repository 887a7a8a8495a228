// satprep's map: the one record every simplification routine works on.
//
// Clauses stay in the original numbering (DIMACS literals) the whole time, in
// one arena that starts as the reader's literal array; renumbering happens
// only when the result is written. Every change to the clause set is written
// to the DRAT proof as it happens (additions before the deletions they allow),
// and everything a model of the result needs to become a model of the input
// goes onto the reconstruction stack.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cnf_formula.h"

// What has become of a variable.
enum class VarState : uint8_t {
    Free,        // still in the formula (or in no clause at all)
    Fixed,       // assigned at the top level
    Substituted, // replaced by an equivalent literal
    Eliminated,  // resolved away
};

// Literal index for per-literal arrays: 2*var for the positive literal, 2*var+1 for the negative.
inline uint32_t lit_index(int lit) { return lit > 0 ? 2u * lit : 2u * -lit + 1; }
inline int var_of(int lit) { return lit > 0 ? lit : -lit; }

struct ProofWriter {
    FILE* out = nullptr;          // the proof file, or
    std::string* sink = nullptr;  // a string that collects it; no proof when both are null
    bool binary = false;
    std::string buffer;   // flushed when it grows past a few MB
};

struct PrepStats {
    int64_t fixed = 0, satisfiedRemoved = 0, falseLitsRemoved = 0;
    int64_t duplicateLits = 0, tautologies = 0, subsumed = 0, strengthened = 0;
    int64_t substituted = 0, eliminated = 0, resolvents = 0, gates = 0;
    int64_t andGates = 0, xorGates = 0, iteGates = 0;
    int64_t xorSums = 0;   // variables eliminated by summing two XOR constraints
    int64_t congruent = 0; // pairs of gates with the same inputs found equivalent
    int rounds = 0;
    bool budgetHit = false, timeHit = false;
};

struct Prep {
    int declaredVars = 0; // as the input's problem line says
    int varsNum = 0;      // the highest variable in a clause: per-variable arrays stop there
    // Clause c: lits[start[c] .. start[c] + size[c]), signature sig[c] (one
    // bit per variable modulo 64); dead[c] once removed.
    std::vector<int> lits;
    std::vector<uint32_t> start;
    std::vector<uint32_t> size;
    std::vector<uint64_t> sig;
    std::vector<uint8_t> dead;
    int64_t liveClauses = 0;
    // Clauses each literal occurs in, by lit_index; may still name dead clauses.
    std::vector<std::vector<uint32_t>> occurs;
    std::vector<int8_t> value; // per variable: 1 true, -1 false, 0 unassigned
    std::vector<VarState> state;
    std::vector<uint8_t> touched; // per variable: its clauses changed since elimination last tried it
    std::vector<int> units;     // assigned literals not yet propagated
    size_t unitsDone = 0;
    bool unsat = false;
    // Literal stamps for subset and membership tests (by lit_index).
    std::vector<uint32_t> mark;
    uint32_t stamp = 0;
    // Clauses to try as subsumers, and whether each is queued.
    std::vector<uint32_t> subsumeQueue;
    std::vector<uint8_t> queued;
    // Reconstruction stack: entries [length, pivot, other literals...], pushed in order.
    std::vector<int> stack;
    ProofWriter proof;
    // Effort: steps taken against the limit of the current phase, and the
    // wall-clock second the whole run must stop simplifying by.
    int64_t steps = 0;
    int64_t stepLimit = 0;
    int64_t nextClockCheck = 0;
    double deadline = 0;
    PrepStats stats;
    std::vector<int> scratch; // clause being built
};

// Takes over the reader's arrays (no copy of the literals). Removes duplicate
// literals and tautologies (in the proof too) and queues unit clauses; an
// empty clause makes the formula unsat.
void prep_load(Prep* p, CnfFormula&& f);

// Adds clause lits[0..n) (no duplicates, no tautology, no assigned variable)
// to the store, the occurrence lists and the proof; returns its number. A
// unit clause is assigned, an empty one makes the formula unsat.
uint32_t prep_add_clause(Prep* p, const int* lits, int n);

// Removes clause c from the store (occurrence lists are cleaned lazily) and,
// with `proofDelete`, writes its deletion.
void prep_remove_clause(Prep* p, uint32_t c, bool proofDelete = true);

// Removes literal `lit` from clause c: writes the shorter clause, then the
// deletion of the longer one, and assigns a resulting unit.
void prep_strengthen(Prep* p, uint32_t c, int lit);

// Assigns `lit` true at the top level (writing the unit to the proof when
// `writeUnit`), to be propagated by prep_propagate.
void prep_assign(Prep* p, int lit, bool writeUnit);

// Top-level unit propagation: removes satisfied clauses and false literals
// until no unit is pending. False when the formula became unsat.
bool prep_propagate(Prep* p);

// Marks the formula unsat, writing the empty clause to the proof once.
void prep_set_unsat(Prep* p);

// Drops dead clauses from the occurrence list of literal index li, returns its size.
size_t prep_clean_occurs(Prep* p, uint32_t li);

// Pushes a reconstruction entry: `clause` with its pivot first.
void prep_push_entry(Prep* p, int pivot, const int* lits, int n);

// Proof steps in the original numbering.
void proof_add(Prep* p, const int* lits, int n);
void proof_delete(Prep* p, const int* lits, int n);
void proof_flush(Prep* p);

// Proof steps that make `base` follow by unit propagation when it does once
// the k variables `split` are set: `base` extended by every sign pattern of
// split[0..len), for len from k down to 1 (kind 'a': each follows from the
// two one longer); with kind 'd' the same clauses' deletions, shortest first.
void proof_case_split(Prep* p, const int* base, int n, const int* split, uint32_t k, char kind);

// The literals of clause c.
inline const int* clause_lits(const Prep& p, uint32_t c) { return p.lits.data() + p.start[c]; }

// A fresh stamp for `mark`.
uint32_t next_stamp(Prep* p);

// True when the current phase has used its step budget or the deadline passed.
bool out_of_effort(Prep* p);
