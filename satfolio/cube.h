// The cube tree: a look-ahead cuber cuts a formula into parts, each the
// formula plus a few unit clauses (its cube), so that every part can go to a
// solver as a file of its own and the parts' refutations add up to one.
#pragma once

#include <string>
#include <vector>

#include "cnf_formula.h"

enum class CubeState {
    Part,    // a leaf to be solved
    Refuted, // a leaf whose cube unit propagation on the formula refutes
    Split,   // an inner node: its cube and one more literal, either sign
    Unsat,   // a part its solver refuted
};

struct CubeNode {
    std::vector<int> cube; // the literals assumed, the parent's first
    int parent = -1;
    int child[2] = {-1, -1}; // cube + x and cube + -x, once split
    CubeState state = CubeState::Part;
    bool uncuttable = false; // a Part the cuber found nothing worth cutting on
};

// Node 0 is the root, with the empty cube.
struct CubeTree {
    std::vector<CubeNode> nodes;
};

struct CubeLimits {
    int depth = 6;        // decisions below the node cut (failed literals do not count)
    int easyFreeVars = 0; // a node with this many free variables or fewer is a part
    int candidates = 64;  // variables looked ahead on at each node, the most promising first
    // A node is cut only where both values of the chosen variable shrink the
    // formula by at least this much (a new binary clause weighs 1): where one
    // side barely changes, as on pigeonhole formulas, that part is about as
    // hard as the node itself and cutting multiplies the work.
    double minShrink = 1;
};

// Cuts the node `at` (a Part) of the tree: its cube is propagated on `f` and,
// while the limits allow, split on the variable whose two values shrink the
// formula most (new short clauses on both sides, multiplied), unless its
// weaker side shrinks it less than limits.minShrink. A value that
// propagation refutes makes a Refuted leaf; so may the node itself. Appends
// the new nodes; `at` becomes Split or Refuted, or stays a Part when nothing
// is left to split. `f` is the formula every part is solved against, the
// only place the cuber reads it.
void cut_cubes(const CnfFormula &f, const CubeLimits &limits, int at, CubeTree *tree);

// A tree of one root Part, ready for cut_cubes.
CubeTree cube_root();

// The Part leaves, in tree order.
std::vector<int> cube_parts(const CubeTree &tree);

// The formula and the parts' cubes in incremental-CNF form: "p inccnf", the
// clauses, then one "a LIT ... 0" line per part.
std::string inccnf_text(const CnfFormula &f, const CubeTree &tree);
