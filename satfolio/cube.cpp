#include "cube.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

namespace {

// Watched-literal unit propagation over the formula with duplicates and
// tautologies removed, with a trail that look-ahead undoes after each try.
struct Cuber {
    int vars = 0;
    std::vector<int> lits;        // clauses of two or more literals, one after the other
    std::vector<uint32_t> starts; // clause i is lits[starts[i] .. starts[i+1])
    std::vector<int> units;       // the formula's unit clauses
    bool emptyClause = false;
    std::vector<std::vector<uint32_t>> watches; // by literal index: clauses watching it
    std::vector<std::vector<uint32_t>> occurs;  // by literal index: clauses holding it
    std::vector<int8_t> values;                 // by variable: 1 true, -1 false, 0 free
    std::vector<int> trail;
    size_t head = 0;              // trail entries propagated
    std::vector<uint32_t> seen;   // by clause: the try that last counted it
    uint32_t tryStamp = 0;
    std::vector<double> posWeight, negWeight; // by variable, for choosing candidates
};

size_t index_of(int lit) {
    return 2 * static_cast<size_t>(lit > 0 ? lit : -lit) + (lit < 0);
}

int value_of(const Cuber &k, int lit) {
    int v = k.values[static_cast<size_t>(lit > 0 ? lit : -lit)];
    return lit > 0 ? v : -v;
}

void assign(Cuber *k, int lit) {
    assert(value_of(*k, lit) == 0);
    k->values[static_cast<size_t>(lit > 0 ? lit : -lit)] = lit > 0 ? 1 : -1;
    k->trail.push_back(lit);
}

void undo(Cuber *k, size_t to) {
    while (k->trail.size() > to) {
        int lit = k->trail.back();
        k->trail.pop_back();
        k->values[static_cast<size_t>(lit > 0 ? lit : -lit)] = 0;
    }
    k->head = std::min(k->head, to);
}

void load(Cuber *k, const CnfFormula &f) {
    k->vars = f.varsNum;
    k->watches.assign(2 * static_cast<size_t>(f.varsNum) + 2, {});
    k->occurs.assign(2 * static_cast<size_t>(f.varsNum) + 2, {});
    k->values.assign(static_cast<size_t>(f.varsNum) + 1, 0);
    k->posWeight.assign(static_cast<size_t>(f.varsNum) + 1, 0);
    k->negWeight.assign(static_cast<size_t>(f.varsNum) + 1, 0);
    k->starts.assign(1, 0);
    std::vector<int> c;
    for (int i = 0; i < clause_count(f); ++i) {
        c.assign(f.lits.begin() + f.clauseStart[static_cast<size_t>(i)],
                 f.lits.begin() + f.clauseStart[static_cast<size_t>(i) + 1]);
        std::sort(c.begin(), c.end());
        c.erase(std::unique(c.begin(), c.end()), c.end());
        bool tautology = false;
        for (size_t j = 0; j + 1 < c.size(); ++j)
            tautology |= std::binary_search(c.begin() + static_cast<long>(j) + 1, c.end(), -c[j]);
        if (tautology) continue;
        if (c.empty()) {
            k->emptyClause = true;
        } else if (c.size() == 1) {
            k->units.push_back(c[0]);
        } else {
            const auto id = static_cast<uint32_t>(k->starts.size() - 1);
            for (int lit : c)
                k->occurs[index_of(lit)].push_back(id);
            k->watches[index_of(c[0])].push_back(id);
            k->watches[index_of(c[1])].push_back(id);
            k->lits.insert(k->lits.end(), c.begin(), c.end());
            k->starts.push_back(static_cast<uint32_t>(k->lits.size()));
        }
    }
    k->seen.assign(k->starts.size(), 0);
}

// Propagates the trail from `head`; false on a conflict.
bool propagate(Cuber *k) {
    while (k->head < k->trail.size()) {
        const int falseLit = -k->trail[k->head++];
        std::vector<uint32_t> &list = k->watches[index_of(falseLit)];
        size_t keep = 0;
        for (size_t w = 0; w < list.size(); ++w) {
            const uint32_t id = list[w];
            int *c = k->lits.data() + k->starts[id];
            const int size = static_cast<int>(k->starts[id + 1] - k->starts[id]);
            if (c[0] == falseLit) std::swap(c[0], c[1]);
            assert(c[1] == falseLit);
            if (value_of(*k, c[0]) > 0) {
                list[keep++] = id;
                continue;
            }
            int j = 2;
            while (j < size && value_of(*k, c[j]) < 0)
                ++j;
            if (j < size) {
                std::swap(c[1], c[j]);
                k->watches[index_of(c[1])].push_back(id);
                continue;
            }
            list[keep++] = id;
            if (value_of(*k, c[0]) < 0) {
                while (++w < list.size())
                    list[keep++] = list[w];
                list.resize(keep);
                return false;
            }
            assign(k, c[0]);
        }
        list.resize(keep);
    }
    return true;
}

// Assigns `lit` (when free) and propagates; false on a conflict.
bool assume(Cuber *k, int lit) {
    int v = value_of(*k, lit);
    if (v < 0) return false;
    if (v == 0) assign(k, lit);
    return propagate(k);
}

// The unassigned literals of clause `id`, or -1 when one of its literals is true.
int open_literals(const Cuber &k, uint32_t id) {
    int free = 0;
    for (uint32_t j = k.starts[id]; j < k.starts[id + 1]; ++j) {
        const int v = value_of(k, k.lits[j]);
        if (v > 0) return -1;
        free += v == 0;
    }
    return free;
}

// A clause left with n free literals weighs more the shorter it is: new
// binary clauses are what makes the next propagation strong.
double reduced_weight(int freeLits) {
    static constexpr double kWeights[] = {0, 0, 1, 0.2, 0.05, 0.01};
    return freeLits < 6 ? kWeights[freeLits] : 0.005;
}

// How much assuming the literals on the trail from `from` shrank the formula:
// the weights of the clauses they shortened and did not satisfy.
double shrink_since(Cuber *k, size_t from) {
    ++k->tryStamp;
    double sum = 0;
    for (size_t t = from; t < k->trail.size(); ++t)
        for (uint32_t id : k->occurs[index_of(-k->trail[t])]) {
            if (k->seen[id] == k->tryStamp) continue;
            k->seen[id] = k->tryStamp;
            const int free = open_literals(*k, id);
            if (free >= 0) sum += reduced_weight(free);
        }
    return sum;
}

// The free variables in the most short open clauses, both signs, at most
// `count` of them.
std::vector<int> candidates(Cuber *k, int count) {
    std::vector<double> &pos = k->posWeight, &neg = k->negWeight;
    std::fill(pos.begin(), pos.end(), 0);
    std::fill(neg.begin(), neg.end(), 0);
    for (size_t id = 0; id + 1 < k->starts.size(); ++id) {
        const int free = open_literals(*k, static_cast<uint32_t>(id));
        if (free < 0) continue;
        const double w = reduced_weight(std::min(free, 5)) + 0.001;
        for (uint32_t j = k->starts[id]; j < k->starts[id + 1]; ++j) {
            int lit = k->lits[j];
            if (value_of(*k, lit) != 0) continue;
            (lit > 0 ? pos : neg)[static_cast<size_t>(lit > 0 ? lit : -lit)] += w;
        }
    }
    std::vector<std::pair<double, int>> ranked;
    for (size_t v = 1; v < pos.size(); ++v)
        if (k->values[v] == 0 && pos[v] + neg[v] > 0)
            ranked.push_back({-(pos[v] * neg[v] + pos[v] + neg[v]), static_cast<int>(v)});
    const size_t keep = std::min(ranked.size(), static_cast<size_t>(count));
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<long>(keep), ranked.end());
    std::vector<int> vars;
    for (size_t i = 0; i < keep; ++i)
        vars.push_back(ranked[i].second);
    return vars;
}

int free_vars(const Cuber &k) {
    return k.vars - static_cast<int>(k.trail.size());
}

int add_child(CubeTree *tree, int parent, int lit, CubeState state) {
    CubeNode n;
    n.cube = tree->nodes[static_cast<size_t>(parent)].cube;
    n.cube.push_back(lit);
    n.parent = parent;
    n.state = state;
    tree->nodes.push_back(std::move(n));
    return static_cast<int>(tree->nodes.size()) - 1;
}

// Look-ahead at a node whose cube is assigned and propagated without a
// conflict: the variable to split on, or 0 when none is worth it (none whose
// weaker side shrinks the formula by limits.minShrink). A failed
// literal (one whose value propagation refutes) is appended to `failed` and
// its negation assigned at once, so that the later tries see it; false when
// that negation conflicts too (the node is then refuted through them).
bool look_ahead(Cuber *k, const CubeLimits &limits, std::vector<int> *failed, int *best) {
    *best = 0;
    double bestScore = -1;
    for (int v : candidates(k, limits.candidates)) {
        if (k->values[static_cast<size_t>(v)] != 0) continue; // forced since the list was made
        const size_t base = k->trail.size();
        double side[2];
        int failedLit = 0;
        for (int s = 0; s < 2 && failedLit == 0; ++s) {
            const int lit = s == 0 ? v : -v;
            side[s] = assume(k, lit) ? shrink_since(k, base) : -1;
            undo(k, base);
            if (side[s] < 0) failedLit = lit;
        }
        if (failedLit != 0) {
            failed->push_back(failedLit);
            if (!assume(k, -failedLit)) return false;
            continue;
        }
        const double score = 1024 * side[0] * side[1] + side[0] + side[1];
        if (std::min(side[0], side[1]) >= limits.minShrink && score > bestScore) {
            bestScore = score;
            *best = v;
        }
    }
    return true;
}

// Splits `at` on `lit`: the cube plus lit, the cube plus -lit.
void split(CubeTree *tree, int at, int lit) {
    tree->nodes[static_cast<size_t>(at)].state = CubeState::Split;
    for (int s = 0; s < 2; ++s) {
        const int child = add_child(tree, at, s == 0 ? lit : -lit, CubeState::Part);
        tree->nodes[static_cast<size_t>(at)].child[s] = child;
    }
}

// Cuts below `at`, whose cube is on the trail without a conflict. Failed
// literals make a chain of nodes, each with a refuted child, which costs no
// depth.
void cut(Cuber *k, const CubeLimits &limits, int at, int depthLeft, CubeTree *tree) {
    if (depthLeft <= 0 || free_vars(*k) <= limits.easyFreeVars) return;
    std::vector<int> failed;
    int best = 0;
    const bool alive = look_ahead(k, limits, &failed, &best);
    for (int lit : failed) {
        split(tree, at, lit);
        tree->nodes[static_cast<size_t>(tree->nodes[static_cast<size_t>(at)].child[0])].state =
            CubeState::Refuted;
        at = tree->nodes[static_cast<size_t>(at)].child[1];
    }
    if (!alive) {
        tree->nodes[static_cast<size_t>(at)].state = CubeState::Refuted;
        return;
    }
    if (best == 0) {
        tree->nodes[static_cast<size_t>(at)].uncuttable = true;
        return;
    }
    split(tree, at, best);
    for (int s = 0; s < 2; ++s) {
        const int child = tree->nodes[static_cast<size_t>(at)].child[s];
        const size_t mark = k->trail.size();
        if (!assume(k, s == 0 ? best : -best))
            tree->nodes[static_cast<size_t>(child)].state = CubeState::Refuted;
        else
            cut(k, limits, child, depthLeft - 1, tree);
        undo(k, mark);
    }
}

} // namespace

CubeTree cube_root() {
    CubeTree tree;
    tree.nodes.emplace_back();
    return tree;
}

void cut_cubes(const CnfFormula &f, const CubeLimits &limits, int at, CubeTree *tree) {
    assert(tree->nodes[static_cast<size_t>(at)].state == CubeState::Part);
    Cuber k;
    load(&k, f);
    bool ok = !k.emptyClause;
    for (size_t i = 0; ok && i < k.units.size(); ++i)
        ok = assume(&k, k.units[i]);
    const std::vector<int> cube = tree->nodes[static_cast<size_t>(at)].cube;
    for (size_t i = 0; ok && i < cube.size(); ++i)
        ok = assume(&k, cube[i]);
    if (!ok) {
        tree->nodes[static_cast<size_t>(at)].state = CubeState::Refuted;
        return;
    }
    cut(&k, limits, at, limits.depth, tree);
}

std::vector<int> cube_parts(const CubeTree &tree) {
    std::vector<int> parts;
    std::vector<int> stack = {0};
    while (!stack.empty()) {
        int n = stack.back();
        stack.pop_back();
        const CubeNode &node = tree.nodes[static_cast<size_t>(n)];
        if (node.state == CubeState::Part) parts.push_back(n);
        if (node.state != CubeState::Split) continue;
        stack.push_back(node.child[1]);
        stack.push_back(node.child[0]);
    }
    return parts;
}

std::string inccnf_text(const CnfFormula &f, const CubeTree &tree) {
    const std::string cnf = format_cnf(f);
    std::string text = "p inccnf\n" + cnf.substr(cnf.find('\n') + 1);
    for (int n : cube_parts(tree)) {
        text += "a";
        for (int lit : tree.nodes[static_cast<size_t>(n)].cube) {
            text += ' ';
            text += std::to_string(lit);
        }
        text += " 0\n";
    }
    return text;
}
