// The simplification phases and the driver that runs them under a budget.
#pragma once

#include "prep.h"

// Backward subsumption and self-subsuming strengthening from every queued
// clause (signatures filter the candidates), until the queue is empty or the
// phase's steps run out. Removes subsumed clauses, shortens strengthened ones.
void subsume_queued(Prep* p);

// Equivalent-literal substitution: the strongly connected components of the
// binary implication graph; every literal is replaced by its component's
// representative (the one of the lowest variable). A literal and its
// complement in one component make the formula unsat. True when anything was
// substituted.
bool substitute_equivalences(Prep* p);

// Congruence closure: finds AND/OR gates and XOR constraints (3 to 5
// variables) with the same inputs and adds the equivalence of their outputs
// as two binary clauses (and their proof). True when it added any; then
// substitute_equivalences merges the outputs.
bool merge_congruent_gates(Prep* p);

// Bounded variable elimination over the free variables, cheapest first: a
// variable goes when its non-tautological resolvents (gate against non-gate
// clauses when a gate defines it) are at most two more than its clauses, none longer
// than the length limit. True when a variable was eliminated.
bool eliminate_variables(Prep* p);

enum class GateKind { None, And, Xor, IfThenElse };

// Eliminates variable v when that adds at most two clauses more than it removes and
// no resolvent is over the length limit; true when it did.
bool eliminate_variable(Prep* p, int v);

// Sums XOR constraints: eliminates, smallest sum first, each variable whose
// clauses are exactly two XOR constraints, replacing them by their sum; only
// when a plan on the constraints' variables shows that all such variables
// can go with no sum over 14 variables. On a parity formula this is Gaussian
// elimination in clause form. True when a variable was eliminated.
bool eliminate_xor_variables(Prep* p);

// Clauses of variable v that define it as a gate (AND/OR, XOR, if-then-else)
// of other variables, into `gate`; None (and `gate` empty) when none is found.
GateKind find_gate(Prep* p, int v, std::vector<uint32_t>* gate);

// Runs every phase in rounds while they make progress, within steps
// proportional to the formula's size and `timeLimit` seconds of wall clock.
void simplify(Prep* p, double timeLimit);
