#include "prooftree.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "cnf.h"
#include "proof.h"

namespace {

// The refutation state of one stack entry. Sets hold stack entry indices,
// sorted. A frame belongs to the assignment that was pushed at its index
// with that literal and push stamp; any other is stale and starts empty.
struct Frame {
    int32_t lit = 0;
    uint32_t pushStamp = 0;
    uint32_t gen = 0;
    std::vector<int32_t> used; // what the refutation of the branch so far rests on
    // Left by the flip of a first-branch decision for the second branch.
    int32_t flippedTo = 0;
    uint32_t flipGen = 0;
    bool firstNeeded = false; // the first branch's refutation used its literal
    std::vector<int32_t> firstBranch;
    // Of a first-branch decision: the lemmas naming it, as offsets into the
    // tree's lemma pool, in the order written; kept for the second branch.
    std::vector<size_t> lemmas;
    std::vector<size_t> firstLemmas;
    // The pool's size at the push as first branch and at the flip: the
    // lemmas of each branch lie between.
    size_t poolAtPush = 0;
    size_t poolAtFlip = 0;
};

// One replayed record that failed: the replayed literals its refutation
// used (plus a literal whose replay contradicted an implied one), and the
// replayed prefix as it was on the stack.
struct Leaf {
    int32_t base;
    int32_t baseLit;
    uint32_t basePushStamp;
    uint32_t gen;
    std::vector<int32_t> cube;
    std::vector<int32_t> path;
};

struct Node {
    int32_t parent;
    int32_t lit;
    int32_t depth;
    bool written;
};

} // namespace

struct ProofTree {
    std::vector<Frame> frames;
    std::vector<Leaf> leaves;
    uint32_t gen = 1;
    std::vector<int32_t> noted;
    // Lemmas that name a first-branch decision: the count (negated once the
    // lemma's branch no longer counts), then pairs of stack entry index
    // (INT32_MAX above every entry) and literal.
    std::vector<int32_t> pool;
    std::vector<int32_t> tmp;
    // Local unit propagation over the leaves: per literal code, true when
    // equal to trueStamp.
    std::vector<uint32_t> trueMark;
    uint32_t trueStamp = 0;
    // The premises of each conditional clause known to the proof.
    std::unordered_map<const CCBox *, std::vector<int32_t>> premises;
    // The latest failed replay's lemma, while nothing else was replayed.
    std::vector<int32_t> leafLemma;
    bool leafLemmaValid = false;
    // Of the cone walk under way: the premises of the conditional clauses
    // passed through, and whether each had them.
    std::vector<int32_t> cone;
    bool coneKnown = true;
};

void ProofAttach(Cnf *cnf, Proof *p) {
    cnf->proof = p;
    if (!p) return;
    const int32_t n = int32_t(cnf->varsNum);
    ProofTree *t = new ProofTree;
    t->frames.resize(size_t(n > 0 ? n : 1));
    t->trueMark.assign(2 * size_t(n + 1), 0);
    p->tree = t;
}

void ProofDetach(Cnf *cnf) {
    if (!cnf->proof) return;
    delete cnf->proof->tree;
    cnf->proof->tree = nullptr;
    cnf->proof = nullptr;
}

static inline ProofTree *TreeOf(Cnf *cnf) {
    return cnf->proof->tree;
}

static Frame &FrameOf(Cnf *cnf, int32_t e) {
    ProofTree *t = TreeOf(cnf);
    Frame &f = t->frames[size_t(e)];
    const int32_t lit = cnf->ivs->entries[e].lit;
    const uint32_t stamp = VarOf(cnf, lit)->pushStamp;
    if (f.gen != t->gen || f.lit != lit || f.pushStamp != stamp) {
        f.gen = t->gen;
        f.lit = lit;
        f.pushStamp = stamp;
        f.used.clear();
        f.lemmas.clear();
    }
    return f;
}

static void Union(std::vector<int32_t> &into, const std::vector<int32_t> &add,
                  std::vector<int32_t> &tmp) {
    if (add.empty()) return;
    tmp.clear();
    std::set_union(into.begin(), into.end(), add.begin(), add.end(), std::back_inserter(tmp));
    into.swap(tmp);
}

static bool Contains(const std::vector<int32_t> &set, int32_t e) {
    return std::binary_search(set.begin(), set.end(), e);
}

static void Erase(std::vector<int32_t> &set, int32_t e) {
    auto it = std::lower_bound(set.begin(), set.end(), e);
    if (it != set.end() && *it == e) set.erase(it);
}

static bool IsAssignedAboveTop(const Cnf *cnf, const Var *v) {
    return (v->stat & statOnIvs) && v->ivsPos <= int32_t(cnf->ivs->num) &&
           v->ivsPos > cnf->topIvsNum;
}

// A decision-like assignment above the top level: what a lemma has to name.
// An active implication is one too: a conflict on its own reason clause
// names it in the record.
static bool IsOpenEntry(const Cnf *cnf, const Var *v) {
    return IsAssignedAboveTop(cnf, v) && (v->stat & (statD1 | statD2 | statConf | statAis));
}

// A premise of a conditional clause that the current stack still makes
// false; any other stands for an assignment that is gone.
static bool PremiseHolds(Cnf *cnf, int32_t lit) {
    const Var *u = VarOf(cnf, lit);
    return IsOpenEntry(cnf, u) && IvsEntryOf(cnf, u)->lit == -lit;
}

// Adds to set the decision-like entries without reason that the reason of
// the active implication v rests on, walking through implied assignments.
static void AddReasonCone(Cnf *cnf, Var *v, std::vector<int32_t> &set) {
    ProofTree *t = TreeOf(cnf);
    const uint32_t s = ++t->trueStamp;
    std::vector<int32_t> &found = t->noted;
    std::vector<Var *> todo{v};
    t->trueMark[LitCode(VarIndex(cnf, v))] = s;
    while (!todo.empty()) {
        Var *w = todo.back();
        todo.pop_back();
        CCBox *first = FirstCell(ReasonOf(cnf, w));
        const uint32_t len = HeaderOf(ReasonOf(cnf, w))->len;
        for (uint32_t k = 0; k < len; ++k) {
            Var *u = VarOf(cnf, first[k].lit);
            if (t->trueMark[LitCode(VarIndex(cnf, u))] == s || !IsAssignedAboveTop(cnf, u))
                continue;
            t->trueMark[LitCode(VarIndex(cnf, u))] = s;
            if (u->reason)
                todo.push_back(u);
            else if (IsOpenEntry(cnf, u))
                found.push_back(u->ivsPos - 1);
        }
        auto it = t->premises.find(LastCell(ReasonOf(cnf, w)));
        if (it == t->premises.end()) continue;
        for (int32_t lit : it->second) {
            Var *u = VarOf(cnf, lit);
            if (u != v && PremiseHolds(cnf, lit)) found.push_back(u->ivsPos - 1);
        }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    Union(set, found, t->tmp);
    found.clear();
}

void ProofNoteLit(Cnf *cnf, int32_t lit) {
    const Var *v = VarOf(cnf, lit);
    if (IsOpenEntry(cnf, v)) TreeOf(cnf)->noted.push_back(v->ivsPos - 1);
}

void ProofNoteEnd(Cnf *cnf) {
    ProofTree *t = TreeOf(cnf);
    std::vector<int32_t> &n = t->noted;
    if (!n.empty() && cnf->ivs->lastDec >= 0) {
        std::sort(n.begin(), n.end());
        n.erase(std::unique(n.begin(), n.end()), n.end());
        Union(FrameOf(cnf, cnf->ivs->lastDec).used, n, t->tmp);
    }
    n.clear();
}

// The entries of set negated, then the extra literals negated (they lie
// above every entry of the set). A lemma that names first-branch decisions is
// kept for each of them: their second branches may replay it.
static void WriteLemma(Cnf *cnf, const std::vector<int32_t> &set, const int32_t *extra,
                       size_t nExtra) {
    Proof *p = cnf->proof;
    ProofTree *t = TreeOf(cnf);
    ProofBegin(p, false);
    for (size_t k = nExtra; k-- > 0;)
        ProofLit(p, -extra[k]);
    for (size_t k = set.size(); k-- > 0;)
        ProofLit(p, -cnf->ivs->entries[set[k]].lit);
    ProofEnd(p);
    const size_t at = t->pool.size();
    bool kept = false;
    for (int32_t e : set) {
        if (!(EntryVar(cnf, e)->stat & statD1)) continue;
        if (!kept) {
            t->pool.push_back(int32_t(set.size() + nExtra));
            for (int32_t i : set) {
                t->pool.push_back(i);
                t->pool.push_back(cnf->ivs->entries[i].lit);
            }
            for (size_t k = 0; k < nExtra; ++k) {
                t->pool.push_back(INT32_MAX);
                t->pool.push_back(extra[k]);
            }
            kept = true;
        }
        FrameOf(cnf, e).lemmas.push_back(at);
    }
}

// The lemmas of the first branch that name the flipped decision, again for
// the second branch: the part above the decision with what the second
// branch rests on below. The replayed records stand for the first branch's
// records that named the decision, so each follows as its original did.
static void MirrorFirstBranch(Cnf *cnf, int32_t e, const std::vector<int32_t> &used,
                              const std::vector<size_t> &lemmas) {
    ProofTree *t = TreeOf(cnf);
    std::vector<int32_t> above;
    for (size_t at : lemmas) {
        above.clear();
        const int32_t n = t->pool[at];
        if (n < 0) continue;
        for (int32_t k = 0; k < n; ++k)
            if (t->pool[at + 1 + 2 * size_t(k)] > e)
                above.push_back(t->pool[at + 2 + 2 * size_t(k)]);
        if (above.empty()) continue;
        WriteLemma(cnf, used, above.data(), above.size());
    }
}

// Unit propagation over the cubes (each a set of literals that cannot hold
// together) from the assignment marked true; true when a cube holds.
static bool CubesConflict(ProofTree *t, const std::vector<std::vector<int32_t>> &cubes) {
    std::vector<uint32_t> &mark = t->trueMark;
    const uint32_t s = t->trueStamp;
    for (bool changed = true; changed;) {
        changed = false;
        for (const std::vector<int32_t> &c : cubes) {
            int32_t open = 0, openLit = 0;
            bool dead = false;
            for (int32_t l : c) {
                if (mark[LitCode(l)] == s) continue;
                if (mark[LitCode(-l)] == s) {
                    dead = true;
                    break;
                }
                if (++open > 1) break;
                openLit = l;
            }
            if (dead || open > 1) continue;
            if (open == 0) return true;
            mark[LitCode(-openLit)] = s;
            changed = true;
        }
    }
    return false;
}

// Takes the valid leaves of entry e off the list (stale ones are dropped).
static void TakeLeaves(Cnf *cnf, int32_t e, std::vector<Leaf> &out) {
    ProofTree *t = TreeOf(cnf);
    const int32_t lit = cnf->ivs->entries[e].lit;
    const uint32_t stamp = VarOf(cnf, lit)->pushStamp;
    while (!t->leaves.empty() && t->leaves.back().base >= e) {
        Leaf &l = t->leaves.back();
        if (l.base == e && l.gen == t->gen && l.baseLit == lit && l.basePushStamp == stamp)
            out.push_back(std::move(l));
        t->leaves.pop_back();
    }
}

// Writes the lemmas of the inner nodes of the tree of replayed prefixes of
// entry e, deepest first and each only once unit propagation over the leaves
// and the lemmas before it refutes it.
static void CloseReplays(Cnf *cnf, int32_t e, std::vector<Leaf> &leaves) {
    ProofTree *t = TreeOf(cnf);
    if (leaves.empty()) return;
    std::vector<std::vector<int32_t>> cubes;
    for (Leaf &l : leaves) {
        if (l.cube.empty()) return; // one record refutes the branch by itself
        cubes.push_back(std::move(l.cube));
    }
    std::vector<Node> nodes;
    std::unordered_map<uint64_t, int32_t> index;
    for (const Leaf &l : leaves) {
        int32_t parent = -1;
        for (int32_t lit : l.path) {
            uint64_t key = (uint64_t(uint32_t(parent + 1)) << 32) | uint32_t(lit);
            auto [it, added] = index.try_emplace(key, int32_t(nodes.size()));
            if (added)
                nodes.push_back({parent, lit, parent < 0 ? 1 : nodes[parent].depth + 1, false});
            parent = it->second;
        }
    }
    std::vector<int32_t> order(nodes.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = int32_t(k);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return nodes[a].depth > nodes[b].depth; });
    const std::vector<int32_t> &used = FrameOf(cnf, e).used;
    std::vector<int32_t> prefix;
    for (bool progress = true; progress;) {
        progress = false;
        for (int32_t k : order) {
            if (nodes[k].written) continue;
            prefix.clear();
            for (int32_t n = k; n >= 0; n = nodes[n].parent)
                prefix.push_back(nodes[n].lit);
            ++t->trueStamp;
            for (int32_t lit : prefix)
                t->trueMark[LitCode(lit)] = t->trueStamp;
            if (!CubesConflict(t, cubes)) continue;
            WriteLemma(cnf, used, prefix.data(), prefix.size());
            cubes.push_back(prefix);
            nodes[k].written = true;
            progress = true;
        }
    }
}

void ProofNoteFirstBranchPush(Cnf *cnf, int32_t e) {
    Frame &f = FrameOf(cnf, e);
    f.used.clear();
    f.lemmas.clear();
    f.poolAtPush = TreeOf(cnf)->pool.size();
}

// Entries of the pool's lemma at `at`: its count (negative once dropped),
// then an (entry, literal) pair per literal.
static inline size_t PoolLemmaEnd(const ProofTree *t, size_t at) {
    const int32_t n = t->pool[at] < 0 ? -t->pool[at] : t->pool[at];
    return at + 1 + 2 * size_t(n);
}

// The lemmas of a branch whose refutation the parent does without.
static void DropPoolRange(ProofTree *t, size_t from, size_t to) {
    for (size_t at = from; at < to && at < t->pool.size(); at = PoolLemmaEnd(t, at))
        if (t->pool[at] > 0) t->pool[at] = -t->pool[at];
}

void ProofBeforeFlip(Cnf *cnf) {
    const int32_t e = cnf->ivs->lastDec;
    std::vector<Leaf> none;
    TakeLeaves(cnf, e, none);
    Frame &f = FrameOf(cnf, e);
    f.firstNeeded = Contains(f.used, e);
    if (f.firstNeeded) {
        WriteLemma(cnf, f.used, nullptr, 0);
        Erase(f.used, e);
    }
    f.flippedTo = -f.lit;
    f.flipGen = TreeOf(cnf)->gen;
    f.firstBranch.swap(f.used);
    f.used.clear();
    f.firstLemmas.swap(f.lemmas);
    f.lemmas.clear();
    f.poolAtFlip = TreeOf(cnf)->pool.size();
}

// Adds to out the entries below maxPos that the record's cells name, up to
// the first cell above (the part the search counts).
static void AddNamedBelow(Cnf *cnf, CCBox *last, int32_t maxPos, std::vector<int32_t> &out) {
    for (CCBox *c = FirstCell(last); c <= last; ++c) {
        const Var *w = VarOf(cnf, c->lit);
        if (!(w->stat & statOnIvs) || w->ivsPos >= maxPos) break;
        out.push_back(w->ivsPos - 1);
    }
}

void ProofBeforeDelRemD1Confs(Cnf *cnf) {
    ProofTree *t = TreeOf(cnf);
    Ivs *ivs = cnf->ivs;
    const int32_t e = ivs->lastD2;
    Var *x = EntryVar(cnf, e);
    Frame &f = FrameOf(cnf, e);
    // Only while no replay used the flipped decision: then the second
    // branch's lemmas hold either way, and the first branch's need not be
    // derived again without the records.
    if (f.flipGen != t->gen || f.flippedTo != f.lit || !f.firstNeeded || Contains(f.used, e))
        return;
    // The lower entries named by the records about to be deleted, and by all
    // records made since the first branch began.
    std::vector<int32_t> deleted, named;
    for (CCBox *el = ColdOf(cnf, x)->d1ConfLst; el; el = GetD1ArrFromCC(el)->next) {
        CCBox *last = LastCell(el);
        if ((last->bits & ccKindMask) != ccKindNotConflict)
            AddNamedBelow(cnf, last, x->ivsPos, deleted);
    }
    if (deleted.empty()) return;
    const uint64_t from = ColdOf(cnf, x)->addedCCTailAtD1;
    for (CCBox *r = cnf->addedCCTail; r && TrailerOf(r)->confSeq > from;
         r = GetAddedCCList(r)->prev)
        AddNamedBelow(cnf, r, x->ivsPos, named);
    // A lemma of the first branch that did without the decision holds as it
    // is; the mirrored lemmas may rest on it, so what it names stays.
    std::vector<int32_t> &pool = t->pool;
    std::vector<int32_t> kept;
    for (size_t at = f.poolAtPush; at < f.poolAtFlip && at < pool.size();) {
        const size_t end = PoolLemmaEnd(t, at);
        bool namesDecision = false;
        for (size_t k = at + 1; k < end; k += 2)
            namesDecision |= pool[k] == e && pool[k + 1] == -f.lit;
        for (size_t k = at + 1; k < end && !namesDecision; k += 2)
            if (pool[k] < e) kept.push_back(pool[k]);
        at = end;
    }
    std::sort(deleted.begin(), deleted.end());
    std::sort(named.begin(), named.end());
    std::sort(kept.begin(), kept.end());
    std::vector<int32_t> keep;
    for (int32_t b : f.firstBranch) {
        auto [lo, hi] = std::equal_range(deleted.begin(), deleted.end(), b);
        auto [nlo, nhi] = std::equal_range(named.begin(), named.end(), b);
        if (b < e && lo != hi && hi - lo == nhi - nlo &&
            !std::binary_search(kept.begin(), kept.end(), b))
            continue;
        keep.push_back(b);
    }
    f.firstBranch.swap(keep);
}

void ProofBeforeUndo(Cnf *cnf) {
    ProofTree *t = TreeOf(cnf);
    Ivs *ivs = cnf->ivs;
    const int32_t e = ivs->lastDec;
    Var *v = EntryVar(cnf, e);
    std::vector<Leaf> leaves;
    TakeLeaves(cnf, e, leaves);
    Frame &f = FrameOf(cnf, e);
    std::vector<int32_t> &s = f.used;
    const bool flipped = (v->stat & statD2) && f.flipGen == t->gen && f.flippedTo == f.lit;
    // The second branch may lean on lemmas of the first that did without the
    // decision (the replays do): what the first branch rested on comes in.
    if (flipped && f.firstNeeded && (Contains(s, e) || !leaves.empty()))
        Union(s, f.firstBranch, t->tmp);
    // The mirrored lemmas may rest on the replayed prefixes: a literal that
    // the first branch implied through the decision is replayed both ways
    // there, so the inner nodes come first.
    const bool mirror = flipped && f.firstNeeded && !leaves.empty();
    CloseReplays(cnf, e, leaves);
    if (mirror) MirrorFirstBranch(cnf, e, s, f.firstLemmas);
    const bool needed = Contains(s, e);
    if (needed) {
        // An active implication follows from its unit clause, or from its
        // reason and what that rests on; it needs no lemma.
        if (!(v->stat & statAis)) WriteLemma(cnf, s, nullptr, 0);
        Erase(s, e);
        if ((v->stat & statAis) && v->reason) AddReasonCone(cnf, EntryVar(cnf, e), s);
    }
    if (flipped) {
        // A first branch refuted without the decision refutes the parent,
        // and so does a second branch that did without it.
        if (!f.firstNeeded) {
            s.swap(f.firstBranch);
            DropPoolRange(t, f.poolAtFlip, t->pool.size());
        } else if (!needed && leaves.empty()) {
            DropPoolRange(t, f.poolAtPush, f.poolAtFlip);
        }
        f.flippedTo = 0;
        f.firstBranch.clear();
        f.firstLemmas.clear();
    }
    const int32_t below = ivs->entries[e].prevDec;
    if (below >= 0) Union(FrameOf(cnf, below).used, s, t->tmp);
    s.clear();
    f.lemmas.clear();
}

void ProofReplayLeaf(Cnf *cnf, int32_t contradicted, bool contradictsDecision) {
    ProofTree *t = TreeOf(cnf);
    t->leafLemmaValid = false;
    Ivs *ivs = cnf->ivs;
    const int32_t top = ivs->lastDec;
    int32_t base = top;
    while (base >= 0 && (EntryVar(cnf, base)->stat & statConf))
        base = ivs->entries[base].prevDec;
    if (base < 0 || ivs->lastD2 < 0) return;
    // The leaf belongs to the flipped decision even when active implications
    // were pushed between it and the replayed entries.
    const int32_t d = ivs->lastD2;
    Leaf leaf{d, ivs->entries[d].lit, EntryVar(cnf, d)->pushStamp, t->gen, {}, {}};
    if (base == top) {
        // The first replayed literal met its implied negation before it was
        // pushed: the record of that conflict, noted at the base, is the
        // leaf's lemma.
        if (!contradicted || contradictsDecision) return;
        leaf.path.push_back(contradicted);
        leaf.cube.push_back(contradicted);
        t->leaves.push_back(std::move(leaf));
        return;
    }
    std::vector<int32_t> all;
    for (int32_t i = top; i != base; i = ivs->entries[i].prevDec) {
        Frame &f = FrameOf(cnf, i);
        Union(all, f.used, t->tmp);
        f.used.clear();
        leaf.path.push_back(ivs->entries[i].lit);
    }
    std::reverse(leaf.path.begin(), leaf.path.end());
    std::vector<int32_t> below;
    for (int32_t i : all) {
        if (i <= base)
            below.push_back(i);
        else
            leaf.cube.push_back(ivs->entries[i].lit);
    }
    Union(FrameOf(cnf, base).used, below, t->tmp);
    // A replayed literal against a decision-like assignment leaves nothing to
    // refute: that node of the first branch does not exist here.
    if (contradictsDecision) return;
    if (contradicted) leaf.cube.push_back(contradicted);
    // Written now, while the clauses the conflict came from are still there:
    // the search deletes those owned by the replayed assignments as they go,
    // and the inner nodes written at the end rest on this one instead.
    if (!below.empty() || !leaf.cube.empty())
        WriteLemma(cnf, below, leaf.cube.data(), leaf.cube.size());
    t->leafLemma.clear();
    for (int32_t lit : leaf.cube)
        t->leafLemma.push_back(-lit);
    for (int32_t i : below)
        t->leafLemma.push_back(-ivs->entries[i].lit);
    t->leafLemmaValid = true;
    t->leaves.push_back(std::move(leaf));
}

void ProofConditionalFromLeaf(Cnf *cnf, CCBox *last) {
    ProofTree *t = TreeOf(cnf);
    if (!t->leafLemmaValid) return;
    t->leafLemmaValid = false;
    // An active implication the replay used may be popped while the clause
    // stays: its reason's cone stands in for it.
    std::vector<int32_t> lits, cone;
    for (int32_t lit : t->leafLemma) {
        Var *u = VarOf(cnf, lit);
        if (IsAssignedAboveTop(cnf, u) && (u->stat & statAis) && u->reason &&
            IvsEntryOf(cnf, u)->lit == -lit)
            AddReasonCone(cnf, u, cone);
        else
            lits.push_back(lit);
    }
    for (int32_t e : cone)
        lits.push_back(-cnf->ivs->entries[e].lit);
    Proof *p = cnf->proof;
    const uint32_t s = ++t->trueStamp;
    ProofBegin(p, false);
    CCBox *first = FirstCell(last);
    for (CCBox *c = first; c <= last; ++c) {
        t->trueMark[LitCode(c->lit)] = s;
        ProofLit(p, c->lit);
    }
    std::vector<int32_t> &rest = t->premises[last];
    rest.clear();
    for (int32_t lit : lits) {
        if (t->trueMark[LitCode(lit)] == s) continue;
        t->trueMark[LitCode(lit)] = s;
        rest.push_back(lit);
        ProofLit(p, lit);
    }
    ProofEnd(p);
}

void ProofConeBegin(Cnf *cnf) {
    ProofTree *t = TreeOf(cnf);
    t->cone.clear();
    t->coneKnown = true;
}

void ProofConeThrough(Cnf *cnf, CCBox *last) {
    ProofTree *t = TreeOf(cnf);
    auto it = t->premises.find(last);
    if (it == t->premises.end())
        t->coneKnown = false;
    else
        t->cone.insert(t->cone.end(), it->second.begin(), it->second.end());
}

bool ProofConePremises(Cnf *cnf, CCBox *record, const int32_t **extra, int32_t *nExtra) {
    ProofTree *t = TreeOf(cnf);
    std::vector<int32_t> &c = t->cone;
    std::sort(c.begin(), c.end());
    c.erase(std::unique(c.begin(), c.end()), c.end());
    for (int32_t lit : c)
        if (PremiseHolds(cnf, lit)) ProofNoteLit(cnf, lit);
    if (record && t->coneKnown) t->premises[record] = c;
    *extra = c.data();
    *nExtra = int32_t(c.size());
    return t->coneKnown;
}

void ProofForgetConditional(Cnf *cnf, CCBox *last) {
    TreeOf(cnf)->premises.erase(last);
}

void ProofTreeReset(Cnf *cnf) {
    ProofTree *t = TreeOf(cnf);
    t->gen++;
    t->leaves.clear();
    t->pool.clear();
}
