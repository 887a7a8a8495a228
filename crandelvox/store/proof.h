// DRAT proof of an unsatisfiable answer. A cube is the negation of a clause
// (its codes are the clause's literals), so every learned cube is written as
// the addition of its clause, every cube a review removes or rewrites as a
// deletion, and the empty clause closes the proof. Each search context owns
// its writer; with no proof file every hook is one test of its `on` field.
#pragma once

#include <cstddef>
#include <cstdint>

// One proof file and the buffer its clauses are encoded into. A fresh
// record is closed: `on` false, no file, no buffer.
struct ProofWriter {
    bool on = false;      // clauses are written: the file is open and no write failed
    bool binary = false;  // binary DRAT, else text
    bool failed = false;  // a write or the close failed (the message was printed)
    int fd = -1;          // the open file, -1 when none
    const char *path = nullptr; // its name, for the messages (not owned)
    char *buffer = nullptr;     // owning while open
    size_t used = 0;            // bytes of buffer not yet written
};

// Opens the file at path (text DRAT, or binary DRAT when `binary` is 1) for
// a closed writer and turns `on` on; path must outlive the writer's use.
// False, with a message printed and the writer left closed, when it cannot
// be opened.
bool proof_open(ProofWriter *w, const char *path, int32_t binary);
// Appends one clause, the input literals of the codes [b, e), as a deletion
// or an addition. With a level array (the search's lit_ind), the codes true
// in it are left out. Expects an open writer; a failed write turns `on` off.
void proof_write(ProofWriter *w, bool deletion, const int32_t *b, const int32_t *e,
                 const int32_t *skip_true = nullptr);
// Writes what is buffered, closes the file and frees the buffer, leaving
// the writer closed; false when any write failed (the message was printed
// when it did). True for a writer that was never opened.
bool proof_close(ProofWriter *w);

// Writes the clause of the codes [b, e) as an addition when a proof is on.
inline void proof_add(ProofWriter *w, const int32_t *b, const int32_t *e) {
    if (w->on) proof_write(w, false, b, e);
}
