#include "drat_check.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Literals are codes 2*var + (negative ? 1 : 0); code ^ 1 is the negation.
constexpr uint32_t kNone = UINT32_MAX;
// The level of the check's own assignments, above every proof step.
constexpr uint32_t kCheckLevel = UINT32_MAX;
// Watches of two-literal clauses carry this bit in `ref`: the blocker is then
// the other literal, and propagation needs nothing from the arena.
constexpr uint32_t kBinaryBit = 1u << 31;

struct Watch {
    uint32_t blocker; // another literal of the clause: when true the clause needs no visit
    uint32_t ref;     // the clause's place in the arena, with kBinaryBit
};

// In the arena a clause is its id, its size, then its literals, so that
// propagation finds all it needs in one place.
struct Clause {
    uint32_t ref;
    uint32_t nextInBucket;
    uint64_t hash; // order-free, for finding the clause a deletion names
    bool live = false;
    bool core = false; // the final conflict depends on it
};

enum class StepKind : uint8_t { Add, Delete };
enum class DeleteOutcome : uint8_t { Done, Ignored, Unmatched };

struct Step {
    StepKind kind;
    DeleteOutcome outcome = DeleteOutcome::Done;
    uint32_t start, size; // the literals as written in stepLits (repeats dropped)
    uint32_t clause;      // Add: the new clause; Delete: the clause removed, when one was
    uint64_t where;       // line (text) or byte offset (binary) where the step starts
};

struct Checker {
    int vars = 0;
    bool binary = false;
    std::vector<uint32_t> arena;
    std::vector<Clause> clauses;
    std::vector<uint32_t> stepLits;
    std::vector<Step> steps;
    int64_t additions = 0;

    std::vector<std::vector<Watch>> watches; // by the literal whose falsity visits them
    std::vector<int8_t> value;               // by literal: 1 true, -1 false, 0 open
    std::vector<uint32_t> reason;            // by variable: a clause id
    std::vector<uint32_t> level;             // by variable: the proof step that assigned it
    std::vector<uint8_t> justified;          // by variable: its reasons are already marked core
    std::vector<uint32_t> trail;
    size_t head = 0;

    std::vector<uint32_t> bucket; // hash chains of live clauses
    std::vector<uint32_t> stamp;  // by literal, for set comparisons
    uint32_t stampNow = 0;
    std::vector<uint32_t> pending; // variables whose reasons the core marking still has to visit
};

uint32_t var_of(uint32_t lit) {
    return lit >> 1;
}
int dimacs(uint32_t lit) {
    return (lit & 1) ? -static_cast<int>(lit >> 1) : static_cast<int>(lit >> 1);
}

uint32_t size_of(const Checker &k, uint32_t id) {
    return k.arena[k.clauses[id].ref + 1];
}
uint32_t *lits_of(Checker &k, uint32_t id) {
    return k.arena.data() + k.clauses[id].ref + 2;
}
const uint32_t *lits_of(const Checker &k, uint32_t id) {
    return k.arena.data() + k.clauses[id].ref + 2;
}

uint64_t mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

uint64_t hash_of(const uint32_t *lits, uint32_t size) {
    uint64_t h = 0;
    for (uint32_t i = 0; i < size; ++i)
        h += mix(lits[i]);
    return h;
}

// ---------------------------------------------------------------------------
// Reading

uint32_t next_stamp(Checker &k) {
    if (++k.stampNow == 0) {
        std::fill(k.stamp.begin(), k.stamp.end(), 0);
        k.stampNow = 1;
    }
    return k.stampNow;
}

// Appends literals to `out`, dropping repeats; returns how many went in.
uint32_t push_distinct(Checker &k, std::vector<uint32_t> &out, const uint32_t *codes, size_t n) {
    uint32_t s = next_stamp(k);
    uint32_t size = 0;
    for (size_t i = 0; i < n; ++i) {
        if (k.stamp[codes[i]] == s) continue;
        k.stamp[codes[i]] = s;
        out.push_back(codes[i]);
        ++size;
    }
    return size;
}

// A new clause in the arena with the given (distinct) literals.
bool new_clause(Checker &k, const uint32_t *lits, uint32_t size, std::string *error) {
    if (k.arena.size() + size + 2 >= kBinaryBit || k.clauses.size() + 1 >= kNone) {
        *error = "the formula and proof are too large for the checker";
        return false;
    }
    uint32_t id = static_cast<uint32_t>(k.clauses.size());
    uint32_t ref = static_cast<uint32_t>(k.arena.size());
    k.arena.push_back(id);
    k.arena.push_back(size);
    k.arena.insert(k.arena.end(), lits, lits + size);
    k.clauses.push_back(Clause{ref, kNone, hash_of(lits, size)});
    return true;
}

bool add_step(Checker &k, StepKind kind, const std::vector<uint32_t> &codes, uint64_t where,
              std::string *error) {
    Step st{kind, DeleteOutcome::Done, static_cast<uint32_t>(k.stepLits.size()), 0, kNone, where};
    st.size = push_distinct(k, k.stepLits, codes.data(), codes.size());
    if (kind == StepKind::Add) {
        // The clause gets its own copy: watching reorders it, and reports
        // show the lemma as written.
        st.clause = static_cast<uint32_t>(k.clauses.size());
        if (!new_clause(k, k.stepLits.data() + st.start, st.size, error)) return false;
        ++k.additions;
    }
    k.steps.push_back(st);
    return true;
}

bool is_text_byte(unsigned char ch) {
    return (ch >= 0x20 && ch < 0x7f) || ch == '\n' || ch == '\r' || ch == '\t' || ch == '\v' ||
           ch == '\f';
}

bool is_space(char ch) {
    return ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t' || ch == '\v' || ch == '\f';
}

std::string place(bool binary, uint64_t where) {
    return (binary ? "proof byte " : "proof line ") + std::to_string(where);
}

bool literal_code(Checker &k, long long lit, uint32_t *code, std::string *error, uint64_t where) {
    long long v = lit < 0 ? -lit : lit;
    if (v > k.vars) {
        *error = place(k.binary, where) + ": literal " + std::to_string(lit) +
                 " exceeds the formula's variable count " + std::to_string(k.vars) +
                 " (new variables are not supported)";
        return false;
    }
    *code = static_cast<uint32_t>(2 * v + (lit < 0 ? 1 : 0));
    return true;
}

bool read_text_proof(Checker &k, std::string_view text, std::string *error) {
    std::vector<uint32_t> clause;
    uint64_t line = 1;
    size_t pos = 0, n = text.size();
    auto skip_space = [&] {
        while (pos < n && is_space(text[pos]))
            line += text[pos++] == '\n';
    };
    for (;;) {
        skip_space();
        if (pos == n) return true;
        if (text[pos] == 'c') {
            while (pos < n && text[pos] != '\n')
                ++pos;
            continue;
        }
        uint64_t stepLine = line;
        StepKind kind = StepKind::Add;
        if (text[pos] == 'd') {
            kind = StepKind::Delete;
            ++pos;
            if (pos < n && !is_space(text[pos])) {
                *error = place(false, line) + ": 'd' must be followed by a space";
                return false;
            }
        }
        clause.clear();
        for (;;) {
            skip_space();
            if (pos == n) {
                *error = place(false, stepLine) + ": the last step has no terminating 0";
                return false;
            }
            size_t start = pos;
            bool negative = text[pos] == '-';
            if (negative) ++pos;
            long long v = 0;
            size_t digits = pos;
            while (pos < n && text[pos] >= '0' && text[pos] <= '9' && pos - digits < 11)
                v = v * 10 + (text[pos++] - '0');
            if (pos == digits || (pos < n && !is_space(text[pos])) || (negative && v == 0)) {
                size_t end = start;
                while (end < n && !is_space(text[end]))
                    ++end;
                *error = place(false, line) + ": not a literal: " +
                         std::string(text.substr(start, std::min<size_t>(end - start, 40)));
                return false;
            }
            if (v == 0) break;
            uint32_t code;
            if (!literal_code(k, negative ? -v : v, &code, error, line)) return false;
            clause.push_back(code);
        }
        if (!add_step(k, kind, clause, stepLine, error)) return false;
    }
}

bool read_binary_proof(Checker &k, std::string_view data, std::string *error) {
    std::vector<uint32_t> clause;
    size_t pos = 0, n = data.size();
    while (pos < n) {
        size_t stepPos = pos;
        unsigned char tag = static_cast<unsigned char>(data[pos++]);
        if (tag != 'a' && tag != 'd') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", tag);
            *error = place(true, stepPos) + ": a step starts with " + hex + ", not 'a' or 'd'";
            return false;
        }
        clause.clear();
        for (;;) {
            uint64_t u = 0;
            size_t litPos = pos;
            for (int shift = 0;; shift += 7) {
                if (pos == n) {
                    *error = place(true, stepPos) + ": the last step has no terminating 0";
                    return false;
                }
                unsigned char b = static_cast<unsigned char>(data[pos++]);
                if (shift > 28) {
                    *error = place(true, litPos) + ": literal too large";
                    return false;
                }
                u |= static_cast<uint64_t>(b & 0x7f) << shift;
                if (!(b & 0x80)) break;
            }
            if (u == 0) break;
            if (u == 1) {
                *error = place(true, litPos) + ": literal of variable 0";
                return false;
            }
            long long v = static_cast<long long>(u >> 1);
            uint32_t code;
            if (!literal_code(k, (u & 1) ? -v : v, &code, error, litPos)) return false;
            clause.push_back(code);
        }
        if (!add_step(k, tag == 'a' ? StepKind::Add : StepKind::Delete, clause, stepPos, error))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Propagation at the top level and under a lemma's negation

void assign(Checker &k, uint32_t lit, uint32_t why, uint32_t lev) {
    k.value[lit] = 1;
    k.value[lit ^ 1] = -1;
    k.reason[var_of(lit)] = why;
    k.level[var_of(lit)] = lev;
    k.trail.push_back(lit);
}

// Undoes every assignment made at `lev` or later.
void backtrack(Checker &k, uint32_t lev) {
    while (!k.trail.empty() && k.level[var_of(k.trail.back())] >= lev) {
        uint32_t lit = k.trail.back();
        k.trail.pop_back();
        k.value[lit] = 0;
        k.value[lit ^ 1] = 0;
        k.justified[var_of(lit)] = 0;
    }
    k.head = std::min(k.head, k.trail.size());
}

// Returns the id of the clause found false, or kNone at a fixpoint.
uint32_t propagate(Checker &k, uint32_t lev) {
    uint32_t *arena = k.arena.data();
    const int8_t *value = k.value.data();
    while (k.head < k.trail.size()) {
        const uint32_t falseLit = k.trail[k.head++] ^ 1;
        std::vector<Watch> &ws = k.watches[falseLit];
        Watch *w = ws.data();
        Watch *keep = w;
        Watch *const end = w + ws.size();
        while (w != end) {
            const Watch cur = *w++;
            const int8_t blockerValue = value[cur.blocker];
            if (blockerValue == 1) {
                *keep++ = cur;
                continue;
            }
            if (cur.ref & kBinaryBit) {
                *keep++ = cur;
                uint32_t id = arena[cur.ref & ~kBinaryBit];
                if (blockerValue == 0) {
                    assign(k, cur.blocker, id, lev);
                    continue;
                }
                while (w != end)
                    *keep++ = *w++;
                ws.resize(keep - ws.data());
                return id;
            }
            uint32_t *c = arena + cur.ref + 2;
            const uint32_t size = arena[cur.ref + 1];
            if (c[0] == falseLit) std::swap(c[0], c[1]);
            if (value[c[0]] == 1) {
                *keep++ = Watch{c[0], cur.ref};
                continue;
            }
            uint32_t m = 2;
            while (m < size && value[c[m]] == -1)
                ++m;
            if (m < size) {
                std::swap(c[1], c[m]);
                k.watches[c[1]].push_back(Watch{c[0], cur.ref});
                continue;
            }
            *keep++ = Watch{c[0], cur.ref};
            if (value[c[0]] == -1) {
                while (w != end)
                    *keep++ = *w++;
                ws.resize(keep - ws.data());
                return arena[cur.ref];
            }
            assign(k, c[0], arena[cur.ref], lev);
        }
        ws.resize(keep - ws.data());
    }
    return kNone;
}

// Watches a clause on its two best literals: open or true ones first, then
// the false ones assigned last, so that undoing later steps never leaves a
// watched false literal beside an open one. With `imply`, a clause that is
// unit assigns its literal and one that is false is returned as the conflict.
uint32_t attach(Checker &k, uint32_t id, uint32_t lev, bool imply) {
    const uint32_t size = size_of(k, id);
    uint32_t *c = lits_of(k, id);
    auto rank = [&](uint32_t lit) -> uint64_t {
        return k.value[lit] != -1 ? UINT64_MAX : k.level[var_of(lit)];
    };
    if (size == 0) return imply ? id : kNone;
    for (uint32_t w = 0; w < std::min<uint32_t>(2, size); ++w)
        for (uint32_t m = w + 1; m < size; ++m)
            if (rank(c[m]) > rank(c[w]) || (rank(c[m]) == rank(c[w]) && k.value[c[m]] == 1))
                std::swap(c[w], c[m]);
    if (size >= 2) {
        uint32_t ref = k.clauses[id].ref | (size == 2 ? kBinaryBit : 0);
        k.watches[c[0]].push_back(Watch{c[1], ref});
        k.watches[c[1]].push_back(Watch{c[0], ref});
    }
    if (!imply) return kNone;
    if (k.value[c[0]] == -1) return id;
    if (k.value[c[0]] == 0 && (size == 1 || k.value[c[1]] == -1)) assign(k, c[0], id, lev);
    return kNone;
}

void drop_watch(std::vector<Watch> &ws, uint32_t ref) {
    for (size_t i = 0; i < ws.size(); ++i) {
        if ((ws[i].ref & ~kBinaryBit) == ref) {
            ws[i] = ws.back();
            ws.pop_back();
            return;
        }
    }
}

void detach(Checker &k, uint32_t id) {
    if (size_of(k, id) < 2) return;
    const uint32_t *c = lits_of(k, id);
    drop_watch(k.watches[c[0]], k.clauses[id].ref);
    drop_watch(k.watches[c[1]], k.clauses[id].ref);
}

// Is the clause the reason of one of its literals?
bool is_reason(const Checker &k, uint32_t id) {
    const uint32_t *c = lits_of(k, id);
    for (uint32_t i = 0; i < size_of(k, id); ++i)
        if (k.value[c[i]] == 1 && k.reason[var_of(c[i])] == id) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Finding the clause a deletion names

void insert_live(Checker &k, uint32_t id) {
    Clause &cl = k.clauses[id];
    uint32_t b = static_cast<uint32_t>(cl.hash & (k.bucket.size() - 1));
    cl.nextInBucket = k.bucket[b];
    k.bucket[b] = id;
    cl.live = true;
}

// The live clause with the same literals as the step, unlinked; kNone if none.
uint32_t take_live(Checker &k, const Step &st) {
    const uint32_t *lits = k.stepLits.data() + st.start;
    uint64_t h = hash_of(lits, st.size);
    uint32_t s = next_stamp(k);
    for (uint32_t i = 0; i < st.size; ++i)
        k.stamp[lits[i]] = s;
    uint32_t *link = &k.bucket[h & (k.bucket.size() - 1)];
    for (uint32_t id = *link; id != kNone; link = &k.clauses[id].nextInBucket, id = *link) {
        Clause &cl = k.clauses[id];
        if (cl.hash != h || size_of(k, id) != st.size) continue;
        const uint32_t *c = lits_of(k, id);
        bool same = true;
        for (uint32_t i = 0; i < st.size && same; ++i)
            same = k.stamp[c[i]] == s;
        if (!same) continue;
        *link = cl.nextInBucket;
        cl.live = false;
        return id;
    }
    return kNone;
}

// ---------------------------------------------------------------------------
// Core marking: a clause that took part in a conflict, and the reasons of
// every assignment it rests on, must all be justified.

void visit_var(Checker &k, uint32_t v) {
    if (k.justified[v]) return;
    k.justified[v] = 1;
    k.pending.push_back(v);
}

void mark_clause(Checker &k, uint32_t id) {
    k.clauses[id].core = true;
    const uint32_t *c = lits_of(k, id);
    for (uint32_t i = 0, n = size_of(k, id); i < n; ++i)
        visit_var(k, var_of(c[i]));
    while (!k.pending.empty()) {
        uint32_t v = k.pending.back();
        k.pending.pop_back();
        uint32_t r = k.reason[v];
        if (r == kNone) continue;
        k.clauses[r].core = true;
        const uint32_t *rc = lits_of(k, r);
        for (uint32_t i = 0, n = size_of(k, r); i < n; ++i)
            visit_var(k, var_of(rc[i]));
    }
}

// Is the clause implied by unit propagation from the clauses attached now?
// With `markCore`, the clauses that show it are marked.
bool rup(Checker &k, uint32_t id, bool markCore) {
    const uint32_t *c = lits_of(k, id);
    const uint32_t size = size_of(k, id);
    uint32_t satisfiedBy = kNone;
    for (uint32_t i = 0; i < size && satisfiedBy == kNone; ++i) {
        if (k.value[c[i]] == 1)
            satisfiedBy = c[i];
        else if (k.value[c[i]] == 0)
            assign(k, c[i] ^ 1, kNone, kCheckLevel);
    }
    bool implied = satisfiedBy != kNone;
    if (implied && markCore && k.reason[var_of(satisfiedBy)] != kNone)
        mark_clause(k, k.reason[var_of(satisfiedBy)]);
    if (!implied) {
        uint32_t conflict = propagate(k, kCheckLevel);
        implied = conflict != kNone;
        if (implied && markCore) mark_clause(k, conflict);
    }
    backtrack(k, kCheckLevel);
    return implied;
}

// ---------------------------------------------------------------------------
// Reports

std::string clause_text(const uint32_t *lits, uint32_t size) {
    if (size == 0) return "the empty clause";
    std::string s;
    for (uint32_t i = 0; i < size && i < 30; ++i)
        s += std::to_string(dimacs(lits[i])) + " ";
    if (size > 30) s += "... (" + std::to_string(size) + " literals) ";
    return s + "0";
}

std::string lemma_failure(const Checker &k, uint32_t stepIndex) {
    const Step &st = k.steps[stepIndex];
    int64_t lemma = 0;
    for (uint32_t i = 0; i <= stepIndex; ++i)
        lemma += k.steps[i].kind == StepKind::Add;
    return "lemma " + std::to_string(lemma) + " (" + place(k.binary, st.where) +
           "): " + clause_text(k.stepLits.data() + st.start, st.size) +
           " is not implied by unit propagation";
}

} // namespace

bool drat_is_binary(std::string_view proof) {
    if (!proof.empty() && proof[0] == 'a') return true;
    size_t n = std::min<size_t>(proof.size(), 1024);
    for (size_t i = 0; i < n; ++i)
        if (!is_text_byte(static_cast<unsigned char>(proof[i]))) return true;
    return false;
}

DratResult check_drat(const CnfFormula &f, std::string_view proof, DratMode mode) {
    DratResult r;
    Checker k;
    k.vars = f.varsNum;
    const size_t codes = 2 * static_cast<size_t>(f.varsNum) + 2;
    k.stamp.assign(codes, 0);
    std::string error;

    // The formula's clauses first, then the proof's steps.
    k.arena.reserve(f.lits.size() + 2 * clause_count(f) + proof.size() / 2);
    std::vector<uint32_t> buf, distinct;
    for (int c = 0; c < clause_count(f); ++c) {
        buf.clear();
        distinct.clear();
        for (uint32_t i = f.clauseStart[c]; i < f.clauseStart[c + 1]; ++i) {
            int lit = f.lits[i];
            buf.push_back(static_cast<uint32_t>(2 * (lit < 0 ? -lit : lit) + (lit < 0)));
        }
        uint32_t size = push_distinct(k, distinct, buf.data(), buf.size());
        if (!new_clause(k, distinct.data(), size, &error)) {
            r.problem = error;
            return r;
        }
    }
    const uint32_t formulaClauses = static_cast<uint32_t>(k.clauses.size());
    k.binary = r.binary = drat_is_binary(proof);
    if (!(k.binary ? read_binary_proof(k, proof, &error) : read_text_proof(k, proof, &error))) {
        r.problem = error;
        return r;
    }
    r.additions = k.additions;
    r.deletions = static_cast<int64_t>(k.steps.size()) - k.additions;

    k.watches.resize(codes);
    k.value.assign(codes, 0);
    k.reason.assign(f.varsNum + 1, kNone);
    k.level.assign(f.varsNum + 1, 0);
    k.justified.assign(f.varsNum + 1, 0);
    k.trail.reserve(f.varsNum + 1);
    size_t buckets = 1;
    while (buckets < k.clauses.size())
        buckets <<= 1;
    k.bucket.assign(buckets, kNone);

    // Forward: add every clause, follow the units they force, and stop at
    // the first conflict. Level 0 is the formula, step i is level i + 1.
    uint32_t conflict = kNone;
    for (uint32_t id = 0; id < formulaClauses && conflict == kNone; ++id) {
        insert_live(k, id);
        conflict = attach(k, id, 0, true);
    }
    if (conflict == kNone) conflict = propagate(k, 0);
    uint32_t endStep = 0; // the level of the step that gave the conflict; 0 for the formula
    for (uint32_t s = 0; s < k.steps.size() && conflict == kNone; ++s) {
        Step &st = k.steps[s];
        const uint32_t lev = s + 1;
        if (st.kind == StepKind::Delete) {
            uint32_t id = take_live(k, st);
            if (id == kNone) {
                st.outcome = DeleteOutcome::Unmatched;
                ++r.unmatchedDeletions;
            } else if (is_reason(k, id)) {
                insert_live(k, id);
                st.outcome = DeleteOutcome::Ignored;
                ++r.ignoredDeletions;
            } else {
                detach(k, id);
                st.clause = id;
            }
            continue;
        }
        if (mode == DratMode::Forward) {
            ++r.checked;
            if (!rup(k, st.clause, false)) {
                r.problem = lemma_failure(k, s);
                return r;
            }
        } else if (st.size == 0) {
            // Every lemma after it would be checked in vain: with no
            // conflict here, nothing before it can make it hold.
            ++r.checked;
            r.problem = lemma_failure(k, s);
            return r;
        }
        insert_live(k, st.clause);
        conflict = attach(k, st.clause, lev, true);
        if (conflict == kNone) conflict = propagate(k, lev);
        if (conflict != kNone) endStep = lev;
    }
    if (conflict == kNone) {
        r.problem = "the proof does not derive the empty clause: no conflict by unit propagation "
                    "after its last step";
        return r;
    }
    r.unusedSteps = static_cast<int64_t>(k.steps.size()) - endStep;
    if (mode == DratMode::Forward) {
        r.verified = true;
        return r;
    }

    // Backward: undo the steps last to first and check each lemma the
    // conflict rests on in the state just before it was added.
    mark_clause(k, conflict);
    for (uint32_t lev = endStep; lev >= 1; --lev) {
        Step &st = k.steps[lev - 1];
        if (st.kind == StepKind::Delete) {
            if (st.outcome != DeleteOutcome::Done) continue;
            backtrack(k, lev);
            attach(k, st.clause, lev, false);
            continue;
        }
        detach(k, st.clause);
        backtrack(k, lev);
        if (lev == endStep && conflict != st.clause) {
            // The conflict clause was left watching two false literals.
            detach(k, conflict);
            attach(k, conflict, lev, false);
        }
        if (!k.clauses[st.clause].core) continue;
        ++r.checked;
        if (!rup(k, st.clause, true)) {
            r.problem = lemma_failure(k, lev - 1);
            return r;
        }
    }
    r.verified = true;
    return r;
}

std::string drat_summary(const DratResult &r) {
    std::string s = r.verified ? "proof verified" : "proof FAILED";
    s += std::string(r.binary ? " (binary DRAT)" : " (text DRAT)") + ": " +
         std::to_string(r.additions) + " lemmas, " + std::to_string(r.deletions) + " deletions, " +
         std::to_string(r.checked) + " lemmas checked";
    if (r.ignoredDeletions)
        s += ", " + std::to_string(r.ignoredDeletions) + " deletions of reasons ignored";
    if (r.unmatchedDeletions)
        s += ", " + std::to_string(r.unmatchedDeletions) + " deletions of absent clauses ignored";
    if (r.unusedSteps) s += ", " + std::to_string(r.unusedSteps) + " steps after the conflict";
    return s;
}
