// The code the reader gives an input literal: v is 2(v-1), -v is 2(v-1)+1.
// Tests that build a formula in memory write their clauses through it.
#pragma once

#include <cstdint>

inline int32_t lit_code(int32_t input_lit) {
    return input_lit > 0 ? 2 * (input_lit - 1) : 2 * (-input_lit - 1) + 1;
}
