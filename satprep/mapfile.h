// What satprep writes and reads besides the proof: the simplified formula,
// the reconstruction map, models extended through the map and solver proofs
// mapped back to the input's numbering.
//
// A map file, line by line:
//   p satprep-map INPUT_VARS OUTPUT_VARS
//   m V1 V2 ... 0        the input variable of each output variable, in order
//   k LITERALS 0         a clause of the output, in the input's numbering
//   e PIVOT LITERALS 0   a reconstruction entry, in the order they were made
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "prep.h"

struct PrepMap {
    int inputVars = 0;
    int outputVars = 0;
    std::vector<int> inputOf;      // index 1..outputVars
    std::vector<int> kept;         // clauses, each ended by 0
    std::vector<int> entries;      // [length, pivot, others...] as on the stack
};

// Numbers the variables of the live clauses 1..n' in the input's order.
// Generators number a circuit's inputs first, and a search that branches on
// the lowest free variable (crandelvox's strategy 2) refutes factoring files
// several times faster on them than in the order variables first occur.
void build_map(const Prep& p, PrepMap* m);

// The live clauses renumbered, after `comments` as c lines.
bool write_formula(const Prep& p, const PrepMap& m, const std::string& comments, FILE* out);
bool write_map(const PrepMap& m, FILE* out);
bool parse_map(std::string_view text, PrepMap* m, std::string* error);

// Turns a model of the output (literals in output numbering, every variable
// not named counts as false) into a model of the input, indexed 1..inputVars
// with +1/-1. False with `error` when the model falsifies a clause of the
// output or names a variable the output does not have.
bool extend_model(const PrepMap& m, const std::vector<int>& outputModel, std::vector<int8_t>* model,
                  std::string* error);

// A DRAT proof over the output (text or binary, by content) in the input's
// numbering and the same format. False with `error` on a malformed proof or a
// variable the output does not have.
bool map_proof(const PrepMap& m, std::string_view proof, std::string* mapped, std::string* error);

// Appends `value` in decimal.
void append_int(std::string* out, int value);
