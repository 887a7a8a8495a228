// One binary DRAT proof for a formula cut into cubes: each part's proof with
// every clause widened by the negation of the part's cube, ending in that
// negation; then, for each split node, the negation of its cube (unit
// propagation on the negations of its two children's cubes refutes it); at
// the root the empty clause.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct ProofSink {
    FILE *out = nullptr;
    int64_t additions = 0;
    int64_t deletions = 0;
    bool failed = false; // a write failed
};

// Adds (or deletes) the clause of `n` literals.
void proof_add(ProofSink *sink, const int *lits, size_t n);
void proof_delete(ProofSink *sink, const int *lits, size_t n);

// Adds the negation of `cube`: the empty clause for the empty cube.
void proof_refute_cube(ProofSink *sink, const std::vector<int> &cube);
// Deletes it again, once the parent's stands.
void proof_forget_cube(ProofSink *sink, const std::vector<int> &cube);

// Appends the proof (binary or text DRAT) of the part with this cube, each
// lemma L as L or not-cube and each deletion of a lemma likewise; a lemma
// that holds a cube literal is left out (widened, it would be a tautology),
// and deletions of the formula's own clauses are dropped (keeping a clause is
// always sound). Reading stops after the empty clause. Then the negation of
// the cube is added and the part's lemmas still alive are deleted. False with
// `problem` set on a malformed proof (nothing is rolled back: the combined
// proof is then useless, and the caller says so).
bool append_part_proof(ProofSink *sink, std::string_view proof, const std::vector<int> &cube,
                       std::string *problem);
