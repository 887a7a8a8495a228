/*
 * Encodes and decodes DRAT steps and turns the proof of one part into steps of the combined proof.
 * append_part_proof pulls steps out of the part's proof one by one, widens each lemma by the
 * negated cube and hands it to the same two writers that the cube-level calls use. Write errors
 * interrupt nothing: they gather in the sink's `failed` flag, which the caller has to look at
 * afterwards.
 */
#include "cube_proof.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "drat_check.h"

namespace {

// Each literal becomes 2 * |lit| plus 1 when negative, written in groups of 7 bits, lowest first,
// with the high bit set on all but the last byte. So -63 gives 127, the single byte 0x7f, and 64
// gives 128, the bytes 0x80 0x01. A literal 0 must not be passed, as it would read as the end of
// the step.
void put_step(ProofSink *sink, char kind, const int *lits, size_t n) {
    // The largest value takes 33 bits, hence 5 bytes at 7 bits each.
    unsigned char buf[8];
    sink->failed |= std::fputc(kind, sink->out) == EOF;
    for (size_t i = 0; i < n; ++i) {
        const int lit = lits[i];
        // Widened to 64 bits before the negation, since the smallest int has no positive
        // counterpart.
        uint64_t u = 2 * static_cast<uint64_t>(lit > 0 ? lit : -static_cast<int64_t>(lit)) +
                     (lit < 0);
        size_t len = 0;
        while (u > 127) {
            buf[len++] = static_cast<unsigned char>(u & 127) | 128;
            u >>= 7;
        }
        buf[len++] = static_cast<unsigned char>(u);
        sink->failed |= std::fwrite(buf, 1, len, sink->out) != len;
    }
    sink->failed |= std::fputc(0, sink->out) == EOF;
}

// Reads one step of a DRAT proof at `*pos`: its kind ('a' or 'd') and its
// literals. False at the end, or with `problem` set when malformed.
bool next_step(std::string_view proof, bool binary, size_t *pos, char *kind,
               std::vector<int> *lits, std::string *problem) {
    lits->clear();
    if (binary) {
        // Running out between two steps is the regular end: `problem` stays empty, which is how
        // the caller tells it from a malformed proof.
        if (*pos >= proof.size()) return false;
        *kind = proof[(*pos)++];
        if (*kind != 'a' && *kind != 'd') {
            *problem = "binary proof: a step starts with neither 'a' nor 'd'";
            return false;
        }
        for (;;) {
            uint64_t u = 0;
            int shift = 0;
            unsigned char byte = 0;
            do {
                // Nine bytes at most, with shifts 0 to 56, so the shift stays below the width of
                // `u`.
                if (*pos >= proof.size() || shift > 56) {
                    *problem = "binary proof: a step is cut short";
                    return false;
                }
                byte = static_cast<unsigned char>(proof[(*pos)++]);
                u |= static_cast<uint64_t>(byte & 127) << shift;
                shift += 7;
            } while (byte & 128);
            if (u == 0) return true;
            // 1 would be a negated variable 0, and the upper bound makes the variable fit an int.
            // For example 7 is variable 3 with the sign bit set, so -3.
            if (u < 2 || (u >> 1) > 0x7fffffff) {
                *problem = "binary proof: a literal out of range";
                return false;
            }
            const int var = static_cast<int>(u >> 1);
            lits->push_back(u & 1 ? -var : var);
        }
    }
    // Text: "d" before a deletion, literals ended by 0, comments start with 'c'.
    auto skip_space = [&] {
        // Line ends count as plain space, so a text step may run over several lines.
        while (*pos < proof.size() && (proof[*pos] == ' ' || proof[*pos] == '\n' ||
                                       proof[*pos] == '\t' || proof[*pos] == '\r'))
            ++*pos;
    };
    for (;;) {
        skip_space();
        if (*pos >= proof.size()) return false;
        if (proof[*pos] != 'c') break;
        while (*pos < proof.size() && proof[*pos] != '\n')
            ++*pos;
    }
    *kind = 'a';
    if (proof[*pos] == 'd') {
        *kind = 'd';
        ++*pos;
    }
    for (;;) {
        skip_space();
        int lit = 0;
        // from_chars skips no leading space itself, hence the call before it. Text that ends in
        // the middle of a step leaves it an empty range, which is reported as an error here.
        auto [next, ec] = std::from_chars(proof.data() + *pos, proof.data() + proof.size(), lit);
        if (ec != std::errc()) {
            *problem = "text proof: a step is not literals ended by 0";
            return false;
        }
        *pos = static_cast<size_t>(next - proof.data());
        if (lit == 0) return true;
        lits->push_back(lit);
    }
}

// The result depends on the order of the literals, so equal clauses meet only when both are
// sorted. Different clauses may collide; the caller compares the literals too.
uint64_t clause_hash(const std::vector<int> &sorted) {
    uint64_t h = 1469598103934665603ull;
    for (int lit : sorted)
        h = (h ^ static_cast<uint32_t>(lit)) * 1099511628211ull;
    return h;
}

} // namespace

void proof_add(ProofSink *sink, const int *lits, size_t n) {
    put_step(sink, 'a', lits, n);
    ++sink->additions;
}

void proof_delete(ProofSink *sink, const int *lits, size_t n) {
    put_step(sink, 'd', lits, n);
    ++sink->deletions;
}

void proof_refute_cube(ProofSink *sink, const std::vector<int> &cube) {
    std::vector<int> clause;
    for (int lit : cube)
        clause.push_back(-lit);
    proof_add(sink, clause.data(), clause.size());
}

void proof_forget_cube(ProofSink *sink, const std::vector<int> &cube) {
    std::vector<int> clause;
    for (int lit : cube)
        clause.push_back(-lit);
    proof_delete(sink, clause.data(), clause.size());
}

// With the cube {1, -2}, the lemma {3, -1} is written as {-1, 3, 2}: -1 is there already and only
// 2 is added. The lemma {1, 4} holds the cube literal 1 and is skipped.
bool append_part_proof(ProofSink *sink, std::string_view proof, const std::vector<int> &cube,
                       std::string *problem) {
    problem->clear();
    std::vector<int> sortedCube = cube;
    std::sort(sortedCube.begin(), sortedCube.end());
    auto in_cube = [&sortedCube](int lit) {
        return std::binary_search(sortedCube.begin(), sortedCube.end(), lit);
    };
    // The part's lemmas alive, by their sorted literals, so that a deletion is
    // passed on only for a lemma (widened, the formula's clauses are not in
    // the combined proof's database).
    std::unordered_multimap<uint64_t, std::vector<int>> alive;
    const bool binary = drat_is_binary(proof);
    std::vector<int> lits, widened;
    size_t pos = 0;
    char kind = 0;
    while (next_step(proof, binary, &pos, &kind, &lits, problem)) {
        // Sorted and without duplicates, as the binary searches, the hash and the comparison with
        // stored lemmas need.
        std::sort(lits.begin(), lits.end());
        lits.erase(std::unique(lits.begin(), lits.end()), lits.end());
        // This covers deletions as well: a lemma skipped here never entered `alive`.
        if (std::any_of(lits.begin(), lits.end(), in_cube)) continue;
        widened = lits;
        for (int lit : cube)
            if (!std::binary_search(lits.begin(), lits.end(), -lit)) widened.push_back(-lit);
        const uint64_t h = clause_hash(lits);
        if (kind == 'a') {
            // Going on would write the negated cube twice, as proof_refute_cube adds it after the
            // loop.
            if (lits.empty()) break; // the part is refuted: the widened empty clause comes next
            proof_add(sink, widened.data(), widened.size());
            alive.emplace(h, lits);
            continue;
        }
        // A lemma added twice has two entries, and each deletion takes away one of them.
        auto [first, last] = alive.equal_range(h);
        for (auto it = first; it != last; ++it)
            if (it->second == lits) {
                proof_delete(sink, widened.data(), widened.size());
                alive.erase(it);
                break;
            }
    }
    if (!problem->empty()) return false;
    // Added while the lemmas still stand, because its check needs them; only then are they
    // deleted.
    proof_refute_cube(sink, cube);
    for (const auto &[h, clause] : alive) {
        widened = clause;
        for (int lit : cube)
            if (!std::binary_search(clause.begin(), clause.end(), -lit)) widened.push_back(-lit);
        proof_delete(sink, widened.data(), widened.size());
    }
    return true;
}
