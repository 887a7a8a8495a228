#include "drat_check.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Literals are codes 2*var + (negative ? 1 : 0); code ^ 1 is the negation.
constexpr uint32_t kNone = UINT32_MAX;
// The level of the check's own assignments, above every proof step.
constexpr uint32_t kCheckLevel = UINT32_MAX;
// Watches of two-literal clauses carry this bit in `ref`: the blocker is then
// the other literal, and propagation needs nothing more from the arena.
constexpr uint32_t kBinaryBit = 1u << 31;
// Set in a clause's first arena word (its id) while it is detached: its
// watches are stale and go when a walk meets them.
constexpr uint32_t kDetachedBit = 1u << 31;

struct Watch {
    uint32_t blocker; // another literal of the clause: when true the clause needs no visit
    uint32_t ref;     // the clause's place in the arena, with kBinaryBit
};

// In the arena a clause is its id, its size, then its literals, so that
// propagation finds all it needs in one place.
struct Clause {
    uint32_t ref;
    uint32_t group;    // the clauses with the same literals
    uint32_t nextLive; // the live copy below it on its group's stack, or kNone
    bool core = false; // the final conflict depends on it
};

// The copies of one set of literals: deletions name sets, not copies.
struct Group {
    uint64_t hash;
    uint32_t sample; // a clause with these literals
    uint32_t top;    // the live copy added last, or kNone
};

enum class StepKind : uint8_t { Add, Delete };
enum class DeleteOutcome : uint8_t { Done, Ignored, Unmatched };

struct Step {
    StepKind kind;
    DeleteOutcome outcome = DeleteOutcome::Done;
    uint32_t start, size; // Add: the literals as written in stepLits (repeats dropped)
    uint32_t clause;      // Add: the new clause; Delete: the clause removed, when one was
    uint32_t group;       // Delete: the group it names, kNone when no clause before it had these literals
    uint64_t where;       // line (text) or byte offset (binary) where the step starts
};

// The hints of one checked lemma (or of the final conflict, step kNone).
struct HintRun {
    uint32_t step;
    uint32_t count;
    uint64_t start; // in hintPool
};

struct Checker {
    int vars = 0;
    bool binary = false;
    std::vector<uint32_t> arena;
    std::vector<Clause> clauses;
    std::vector<uint32_t> stepLits;
    std::vector<Step> steps;
    int64_t additions = 0;

    std::vector<Group> groups;
    std::vector<uint32_t> table; // open addressing over groups by hash; size a power of two
    uint64_t hashKey = 0;        // drawn per run, so that no proof can aim at one slot

    std::vector<std::vector<Watch>> watches; // by the literal whose falsity visits them
    std::vector<int8_t> value;               // by literal: 1 true, -1 false, 0 open
    std::vector<uint32_t> reason;            // by variable: a clause id
    std::vector<uint32_t> level;             // by variable: the proof step that assigned it
    std::vector<uint32_t> trailPos;          // by variable: its place on the trail
    std::vector<uint8_t> justified;          // by variable: its reasons are already marked core
    std::vector<uint32_t> trail;
    size_t head = 0;

    std::vector<uint32_t> stamp; // by literal, for set comparisons
    uint32_t stampNow = 0;
    std::vector<uint32_t> pending; // variables whose reasons the core marking still has to visit

    // LRAT hints, gathered only when asked for.
    bool wantHints = false;
    std::vector<uint32_t> varStamp; // by variable, for one hint gathering
    uint32_t varStampNow = 0;
    std::vector<uint32_t> cone; // variables whose reasons one check used
    std::vector<uint32_t> hintPool;
    std::vector<HintRun> hintRuns; // last step first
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

// Order-free, and keyed, so that clauses cannot be chosen to share a slot.
uint64_t hash_of(const Checker &k, const uint32_t *lits, uint32_t size) {
    uint64_t h = mix(k.hashKey + size);
    for (uint32_t i = 0; i < size; ++i)
        h += mix(lits[i] ^ k.hashKey);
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

void grow_table(Checker &k) {
    std::vector<uint32_t> old;
    old.swap(k.table);
    k.table.assign(old.empty() ? 1024 : 2 * old.size(), kNone);
    const size_t mask = k.table.size() - 1;
    for (uint32_t g : old) {
        if (g == kNone) continue;
        size_t i = k.groups[g].hash & mask;
        while (k.table[i] != kNone)
            i = (i + 1) & mask;
        k.table[i] = g;
    }
}

// The group of the clauses with these (distinct) literals; with `create`, a
// new one (sampled by clause `sample`) when there is none, else kNone.
uint32_t find_group(Checker &k, const uint32_t *lits, uint32_t size, bool create,
                    uint32_t sample) {
    if (2 * (k.groups.size() + 1) > k.table.size()) grow_table(k);
    const uint64_t h = hash_of(k, lits, size);
    const uint32_t s = next_stamp(k);
    for (uint32_t i = 0; i < size; ++i)
        k.stamp[lits[i]] = s;
    const size_t mask = k.table.size() - 1;
    size_t i = h & mask;
    for (; k.table[i] != kNone; i = (i + 1) & mask) {
        const Group &g = k.groups[k.table[i]];
        if (g.hash != h || size_of(k, g.sample) != size) continue;
        const uint32_t *c = lits_of(k, g.sample);
        bool same = true;
        for (uint32_t j = 0; j < size && same; ++j)
            same = k.stamp[c[j]] == s;
        if (same) return k.table[i];
    }
    if (!create) return kNone;
    k.table[i] = static_cast<uint32_t>(k.groups.size());
    k.groups.push_back(Group{h, sample, kNone});
    return k.table[i];
}

// A new clause in the arena with the given (distinct) literals.
bool new_clause(Checker &k, const uint32_t *lits, uint32_t size, std::string *error) {
    if (k.arena.size() + size + 2 >= kBinaryBit || k.clauses.size() + 1 >= kDetachedBit) {
        *error = "the formula and proof are too large for the checker";
        return false;
    }
    uint32_t id = static_cast<uint32_t>(k.clauses.size());
    uint32_t ref = static_cast<uint32_t>(k.arena.size());
    k.arena.push_back(id);
    k.arena.push_back(size);
    k.arena.insert(k.arena.end(), lits, lits + size);
    k.clauses.push_back(Clause{ref, kNone, kNone});
    k.clauses[id].group = find_group(k, lits, size, true, id);
    return true;
}

bool add_step(Checker &k, StepKind kind, const std::vector<uint32_t> &codes, uint64_t where,
              std::string *error) {
    Step st{kind, DeleteOutcome::Done, static_cast<uint32_t>(k.stepLits.size()), 0, kNone, kNone,
            where};
    st.size = push_distinct(k, k.stepLits, codes.data(), codes.size());
    const uint32_t *lits = k.stepLits.data() + st.start;
    if (kind == StepKind::Add) {
        // The clause gets its own copy: watching reorders it, and reports
        // show the lemma as written.
        st.clause = static_cast<uint32_t>(k.clauses.size());
        if (!new_clause(k, lits, st.size, error)) return false;
        ++k.additions;
    } else {
        // Only the group is needed later: the literals go again.
        st.group = find_group(k, lits, st.size, false, kNone);
        k.stepLits.resize(st.start);
        st.size = 0;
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
    k.trailPos[var_of(lit)] = static_cast<uint32_t>(k.trail.size());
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

// A conflict ends a walk with dropped watches [keep, w) still in the list:
// the list's last entries fill the gap, which costs the gap's length (paid
// by the walk), not the rest of the list's.
void close_gap(std::vector<Watch> &ws, Watch *keep, Watch *w) {
    Watch *const end = ws.data() + ws.size();
    const size_t gap = static_cast<size_t>(w - keep);
    if (gap == 0) return;
    if (static_cast<size_t>(end - w) <= gap)
        std::copy(w, end, keep);
    else
        std::copy(end - gap, end, keep);
    ws.resize(ws.size() - gap);
}

// Returns the id of the clause found false, or kNone at a fixpoint. Watches
// of detached clauses, and of literals a clause no longer watches, are
// dropped on the way.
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
            const uint32_t ref = cur.ref & ~kBinaryBit;
            const uint32_t id = arena[ref];
            if (id & kDetachedBit) continue;
            if (cur.ref & kBinaryBit) {
                *keep++ = cur;
                if (blockerValue == 0) {
                    assign(k, cur.blocker, id, lev);
                    continue;
                }
                close_gap(ws, keep, w);
                return id;
            }
            uint32_t *c = arena + ref + 2;
            const uint32_t size = arena[ref + 1];
            if (c[0] == falseLit) std::swap(c[0], c[1]);
            if (c[1] != falseLit) continue; // left over from an earlier attachment
            if (value[c[0]] == 1) {
                *keep++ = Watch{c[0], ref};
                continue;
            }
            uint32_t m = 2;
            while (m < size && value[c[m]] == -1)
                ++m;
            if (m < size) {
                std::swap(c[1], c[m]);
                k.watches[c[1]].push_back(Watch{c[0], ref});
                continue;
            }
            *keep++ = Watch{c[0], ref};
            if (value[c[0]] == -1) {
                close_gap(ws, keep, w);
                return id;
            }
            assign(k, c[0], id, lev);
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
    const uint32_t ref = k.clauses[id].ref;
    k.arena[ref] = id;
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
        const uint32_t watchRef = ref | (size == 2 ? kBinaryBit : 0);
        k.watches[c[0]].push_back(Watch{c[1], watchRef});
        k.watches[c[1]].push_back(Watch{c[0], watchRef});
    }
    if (!imply) return kNone;
    if (k.value[c[0]] == -1) return id;
    if (k.value[c[0]] == 0 && (size == 1 || k.value[c[1]] == -1)) assign(k, c[0], id, lev);
    return kNone;
}

// Takes the clause out of propagation at once; its watches go lazily.
void detach(Checker &k, uint32_t id) {
    k.arena[k.clauses[id].ref] = id | kDetachedBit;
}

// Is the clause the reason of one of its literals?
bool is_reason(const Checker &k, uint32_t id) {
    const uint32_t *c = lits_of(k, id);
    for (uint32_t i = 0; i < size_of(k, id); ++i)
        if (k.value[c[i]] == 1 && k.reason[var_of(c[i])] == id) return true;
    return false;
}

// ---------------------------------------------------------------------------
// The live copies of each set of literals

void push_live(Checker &k, uint32_t id) {
    Clause &cl = k.clauses[id];
    Group &g = k.groups[cl.group];
    cl.nextLive = g.top;
    g.top = id;
}

// The live copy added last of the clause a deletion names, taken off its
// stack; kNone if there is none.
uint32_t take_live(Checker &k, const Step &st) {
    if (st.group == kNone) return kNone;
    Group &g = k.groups[st.group];
    const uint32_t id = g.top;
    if (id != kNone) g.top = k.clauses[id].nextLive;
    return id;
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

// ---------------------------------------------------------------------------
// LRAT hints: the reasons a conflict rests on, in trail order, then the
// false clause. Replaying them as unit propagation from the lemma's negation
// (the lemma's literals, `lemma`, are the assumptions) reaches the conflict.

void gather_hints(Checker &k, uint32_t step, uint32_t conflict, const uint32_t *lemma,
                  uint32_t lemmaSize) {
    if (++k.varStampNow == 0) {
        std::fill(k.varStamp.begin(), k.varStamp.end(), 0);
        k.varStampNow = 1;
    }
    const uint32_t s = k.varStampNow;
    for (uint32_t i = 0; i < lemmaSize; ++i)
        k.varStamp[var_of(lemma[i])] = s;
    k.cone.clear();
    k.pending.clear();
    auto visit = [&](uint32_t id) {
        const uint32_t *c = lits_of(k, id);
        for (uint32_t i = 0, n = size_of(k, id); i < n; ++i) {
            const uint32_t v = var_of(c[i]);
            if (k.varStamp[v] == s) continue;
            k.varStamp[v] = s;
            k.pending.push_back(v);
        }
    };
    visit(conflict);
    while (!k.pending.empty()) {
        const uint32_t v = k.pending.back();
        k.pending.pop_back();
        assert(k.reason[v] != kNone); // every variable off the lemma was implied
        k.cone.push_back(v);
        visit(k.reason[v]);
    }
    std::sort(k.cone.begin(), k.cone.end(),
              [&](uint32_t a, uint32_t b) { return k.trailPos[a] < k.trailPos[b]; });
    HintRun run{step, static_cast<uint32_t>(k.cone.size() + 1), k.hintPool.size()};
    for (uint32_t v : k.cone)
        k.hintPool.push_back(k.reason[v]);
    k.hintPool.push_back(conflict);
    k.hintRuns.push_back(run);
}

// Is the clause implied by unit propagation from the clauses attached now?
// With `markCore`, the clauses that show it are marked, and with wantHints
// they are kept as the hints of step `step`.
bool rup(Checker &k, uint32_t id, bool markCore, uint32_t step) {
    const uint32_t *c = lits_of(k, id);
    const uint32_t size = size_of(k, id);
    uint32_t satisfiedBy = kNone;
    for (uint32_t i = 0; i < size && satisfiedBy == kNone; ++i) {
        if (k.value[c[i]] == 1)
            satisfiedBy = c[i];
        else if (k.value[c[i]] == 0)
            assign(k, c[i] ^ 1, kNone, kCheckLevel);
    }
    // A literal true at the top level: under the lemma's negation its reason is false.
    uint32_t conflict = satisfiedBy != kNone ? k.reason[var_of(satisfiedBy)] : kNone;
    bool implied = satisfiedBy != kNone;
    if (!implied) {
        conflict = propagate(k, kCheckLevel);
        implied = conflict != kNone;
    }
    // A tautology is implied with nothing to mark: it is never a reason or
    // false, so no other check can have used it.
    if (implied && markCore && conflict != kNone) {
        if (k.wantHints) gather_hints(k, step, conflict, c, size);
        mark_clause(k, conflict);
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

// Records the lemma of step `stepIndex` as the failing one.
void fail_lemma(const Checker &k, uint32_t stepIndex, DratResult *r) {
    const Step &st = k.steps[stepIndex];
    int64_t lemma = 0;
    for (uint32_t i = 0; i <= stepIndex; ++i)
        lemma += k.steps[i].kind == StepKind::Add;
    r->failedLemma = lemma;
    r->problem = "lemma " + std::to_string(lemma) + " (" + place(k.binary, st.where) +
                 "): " + clause_text(k.stepLits.data() + st.start, st.size) +
                 " is not implied by unit propagation";
}

// Buffered writing of LRAT lines.
struct LratWriter {
    FILE *out;
    std::string buf;

    void number(int64_t x) {
        char tmp[24];
        int n = std::snprintf(tmp, sizeof tmp, "%lld ", static_cast<long long>(x));
        buf.append(tmp, static_cast<size_t>(n));
    }
    void end_line() {
        buf += "0\n";
        if (buf.size() > (1u << 20)) flush();
    }
    void flush() {
        std::fwrite(buf.data(), 1, buf.size(), out);
        buf.clear();
    }
};

void write_hints(const Checker &k, LratWriter &w, const HintRun &run) {
    for (uint32_t i = 0; i < run.count; ++i)
        w.number(k.hintPool[run.start + i] + 1);
    w.end_line();
}

// The checked proof up to its final conflict, in proof order. Clause ids are
// the checker's ids plus one: input clauses first, then lemmas as added, and
// the empty clause after all of them. Lemmas the check did not need, and
// deletions of clauses that never entered the LRAT proof, are left out.
void write_lrat(const Checker &k, uint32_t formulaClauses, uint32_t endStep, FILE *out) {
    LratWriter w{out, {}};
    size_t run = k.hintRuns.size(); // runs are last step first: walk them from the back
    uint32_t lastId = formulaClauses;
    bool inDeletion = false;
    for (uint32_t s = 0; s < endStep; ++s) {
        const Step &st = k.steps[s];
        if (st.kind == StepKind::Delete) {
            if (st.outcome != DeleteOutcome::Done) continue;
            if (st.clause >= formulaClauses && !k.clauses[st.clause].core) continue;
            if (!inDeletion) {
                w.number(lastId);
                w.buf += "d ";
                inDeletion = true;
            }
            w.number(st.clause + 1);
            continue;
        }
        if (!k.clauses[st.clause].core) continue;
        if (inDeletion) w.end_line();
        inDeletion = false;
        assert(run > 0 && k.hintRuns[run - 1].step == s);
        const HintRun &h = k.hintRuns[--run];
        lastId = st.clause + 1;
        w.number(lastId);
        for (uint32_t i = 0; i < st.size; ++i)
            w.number(dimacs(k.stepLits[st.start + i]));
        w.buf += "0 ";
        write_hints(k, w, h);
    }
    if (inDeletion) w.end_line();
    assert(run == 1 && k.hintRuns[0].step == kNone);
    w.number(static_cast<int64_t>(k.clauses.size()) + 1);
    w.buf += "0 ";
    write_hints(k, w, k.hintRuns[0]);
    w.flush();
}

} // namespace

bool drat_is_binary(std::string_view proof) {
    if (!proof.empty() && proof[0] == 'a') return true;
    size_t n = std::min<size_t>(proof.size(), 1024);
    for (size_t i = 0; i < n; ++i)
        if (!is_text_byte(static_cast<unsigned char>(proof[i]))) return true;
    return false;
}

static DratResult check_in_mode(const CnfFormula &f, std::string_view proof, DratMode mode,
                                const DratOutputs &outputs) {
    DratResult r;
    Checker k;
    k.vars = f.varsNum;
    k.hashKey = mix(static_cast<uint64_t>(
                        std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    reinterpret_cast<uintptr_t>(&k));
    k.wantHints = mode == DratMode::Backward && outputs.lrat;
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
    // About one step a line (text) or a 0 byte (binary): reserving that
    // much spares copying the large arrays as they grow.
    const size_t stepsGuess = static_cast<size_t>(
        std::count(proof.begin(), proof.end(), k.binary ? '\0' : '\n')) + 1;
    k.steps.reserve(stepsGuess);
    k.clauses.reserve(formulaClauses + stepsGuess);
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
    k.trailPos.assign(f.varsNum + 1, 0);
    k.justified.assign(f.varsNum + 1, 0);
    if (k.wantHints) k.varStamp.assign(f.varsNum + 1, 0);
    k.trail.reserve(f.varsNum + 1);

    // Forward: add every clause, follow the units they force, and stop at
    // the first conflict. Level 0 is the formula, step i is level i + 1.
    uint32_t conflict = kNone;
    for (uint32_t id = 0; id < formulaClauses && conflict == kNone; ++id) {
        push_live(k, id);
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
                push_live(k, id);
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
            if (!rup(k, st.clause, false, s)) {
                fail_lemma(k, s, &r);
                return r;
            }
        } else if (st.size == 0) {
            // Every lemma after it would be checked in vain: with no
            // conflict here, nothing before it can make it hold.
            ++r.checked;
            fail_lemma(k, s, &r);
            return r;
        }
        push_live(k, st.clause);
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
    if (k.wantHints) gather_hints(k, kNone, conflict, nullptr, 0);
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
        if (!rup(k, st.clause, true, lev - 1)) {
            fail_lemma(k, lev - 1, &r);
            return r;
        }
    }
    r.verified = true;
    if (outputs.core) {
        outputs.core->clear();
        for (uint32_t id = 0; id < formulaClauses; ++id)
            if (k.clauses[id].core) outputs.core->push_back(id);
    }
    if (outputs.lrat) write_lrat(k, formulaClauses, endStep, outputs.lrat);
    return r;
}

DratResult check_drat(const CnfFormula &f, std::string_view proof, DratMode mode,
                      const DratOutputs &outputs) {
    DratResult r = check_in_mode(f, proof, mode, outputs);
    if (mode == DratMode::Backward && r.failedLemma > 0) {
        // Backward checking meets failing lemmas last to first; whoever
        // mends the solver wants the earliest one too.
        DratResult first = check_in_mode(f, proof, DratMode::Forward, {});
        if (first.failedLemma > 0 && first.failedLemma < r.failedLemma)
            r.problem += "; first in proof order: " + first.problem;
    }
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

std::string dimacs_subset(const CnfFormula &f, const std::vector<uint32_t> &clauses) {
    std::string s = "p cnf " + std::to_string(f.varsNum) + " " + std::to_string(clauses.size()) +
                    "\n";
    for (uint32_t c : clauses) {
        for (uint32_t i = f.clauseStart[c]; i < f.clauseStart[c + 1]; ++i)
            s += std::to_string(f.lits[i]) + " ";
        s += "0\n";
    }
    return s;
}
