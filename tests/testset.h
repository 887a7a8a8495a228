// The generated test set (satgen --set test, written into TESTSET_DIR by the
// build): random 3-, 4- and 5-SAT near the threshold ratio, pigeonhole,
// parity, colouring and circuit formulas of up to 250 variables and more.
#pragma once

#include <string>
#include <vector>

#include "manifest.h"

// The files whose answer the construction or brute force fixes; the others
// are judged by the two programs against each other (tools.bench.testset).
inline std::vector<ManifestEntry> KnownAnswerTestSet() {
    std::vector<ManifestEntry> all, known;
    read_manifest(std::string(TESTSET_DIR) + "/manifest.tsv", &all);
    for (const ManifestEntry &e : all)
        if (e.expected != Verdict::Unknown) known.push_back(e);
    return known;
}

inline std::string TestSetPath(const ManifestEntry &e) { return std::string(TESTSET_DIR) + "/" + e.file; }
