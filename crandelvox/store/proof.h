// DRAT proof of an unsatisfiable answer. A cube is the negation of a clause
// (its codes are the clause's literals), so every learned cube is written as
// the addition of its clause, every cube a review removes or rewrites as a
// deletion, and the empty clause closes the proof. With no proof file every
// hook is one test of proof_on.
#pragma once

#include <cstdint>

extern bool proof_on;

// Opens the file (text DRAT, or binary DRAT when `binary` is 1) and turns
// proof_on on. False, with a message printed, when it cannot be opened.
bool proof_open(const char *path, int32_t binary);
// One clause: the input literals of the codes [b, e). With a level array
// (the search's lit_ind), the codes true in it are left out.
void proof_write(bool deletion, const int32_t *b, const int32_t *e,
                 const int32_t *skip_true = nullptr);
// Writes what is buffered and closes the file; false when any write failed
// (the message was printed when it did).
bool proof_close();

// Writes the clause of the codes [b, e) as an addition when a proof is on.
inline void proof_add(const int32_t *b, const int32_t *e) {
    if (proof_on) proof_write(false, b, e);
}
