// satprep on arbitrary bytes: a formula the strict reader accepts (up to 20
// variables) is simplified; the result must be equisatisfiable (brute force),
// a model of it must extend to a model of the input, a decision satprep makes
// alone must have a proof that checks, and mapping the output's own clauses
// as a proof (text and binary) must give back the map's clauses in the
// input's numbering.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "brute_force.h"
#include "drat_check.h"
#include "run.h"

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "satprep fault: %s\n", what);
    std::abort();
}

// The output's clauses as DRAT additions, text or binary.
std::string clauses_as_proof(const CnfFormula& f, bool binary) {
    std::string proof;
    for (int c = 0; c < clause_count(f); ++c) {
        if (binary) proof.push_back('a');
        for (uint32_t k = f.clauseStart[c]; k < f.clauseStart[c + 1]; ++k) {
            int lit = f.lits[k];
            if (!binary) {
                proof += std::to_string(lit) + " ";
                continue;
            }
            uint32_t u = lit_index(lit);
            while (u > 127) {
                proof.push_back(static_cast<char>((u & 127) | 128));
                u >>= 7;
            }
            proof.push_back(static_cast<char>(u));
        }
        if (binary) proof.push_back(0);
        else proof += "0\n";
    }
    return proof;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CnfFormula f;
    std::string error;
    if (!parse_cnf(std::string_view(reinterpret_cast<const char*>(data), size), &f, &error) || f.varsNum > 20)
        return 0;
    bool binary = size % 2 == 1;
    PrepRun r;
    satprep_run(f, 5, binary, &r);
    Model truth;
    Verdict expected = brute_force_solve(f, &truth);
    Model small;
    Verdict got = r.verdict != Verdict::Unknown ? r.verdict : brute_force_solve(r.output, &small);
    if (got != expected) fail("the output is not equisatisfiable with the input");
    if (r.verdict == Verdict::Unsat && !check_drat(f, r.proof, DratMode::Backward).verified)
        fail("the proof of a decided formula does not check");
    if (got == Verdict::Sat) {
        std::vector<int> lits;
        if (r.verdict == Verdict::Unknown)
            for (int v = 1; v <= r.output.varsNum; ++v) lits.push_back(small[v] > 0 ? v : -v);
        std::vector<int8_t> model;
        if (!extend_model(r.map, lits, &model, &error)) fail(error.c_str());
        if (first_falsified_clause(f, Model(model.begin(), model.end())) >= 0)
            fail("the extended model falsifies the input");
    }
    for (bool asBinary : {false, true}) {
        std::string mapped;
        if (!map_proof(r.map, clauses_as_proof(r.output, asBinary), &mapped, &error)) fail(error.c_str());
        std::string expectedText;
        for (int lit : r.map.kept) expectedText += lit == 0 ? "0\n" : std::to_string(lit) + " ";
        if (!asBinary && r.verdict != Verdict::Unsat && mapped != expectedText)
            fail("a mapped text proof differs from the map's clauses");
        if (asBinary != drat_is_binary(mapped) && !mapped.empty()) fail("the mapped proof changed format");
    }
    return 0;
}
