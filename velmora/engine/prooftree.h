// Branch lemmas of a DRAT proof. The search refutes a tree of decisions; when
// a branch is refuted, the lemma written for it is the branch literal negated
// plus the negations of exactly the lower decision-like assignments that the
// refutation of that branch used. The set is tracked here, per stack entry,
// from the clauses recorded at conflicts upwards; the search's own counters
// (confsInvolved) cannot serve: deleting records lowers them while lemmas
// already written still rely on those decisions.
//
// Replays of a flipped decision's records check leaves of its first branch
// again one record at a time, each from the flipped decision up. Every
// replayed record is kept as a leaf (the replayed assignments it used), and
// before the flipped decision is undone the lemmas of the inner nodes of the
// tree of replayed prefixes are written, each once it follows from those
// already there, so that the branch lemma follows by unit propagation.
//
// Apart from ProofAttach, only called while a proof is written.
#pragma once

#include <cstdint>

struct CCBox;
struct Cnf;
struct Proof;
struct ProofTree;

// Gives the proof to a built context, whose search then writes it, and sets
// up the bookkeeping; ProofDetach drops that before the context is freed.
void ProofAttach(Cnf *cnf, Proof *p);
void ProofDetach(Cnf *cnf);

// A first-branch decision was pushed at stack entry e.
void ProofNoteFirstBranchPush(Cnf *cnf, int32_t e);
// The newest decision-like entry is a first-branch decision about to flip.
void ProofBeforeFlip(Cnf *cnf);
// The newest decision-like entry is about to be popped, its branch refuted
// (a decision without a second branch, a second branch, an active
// implication).
void ProofBeforeUndo(Cnf *cnf);
// The newest second-branch decision is about to be undone with the records
// left in its list deleted: their replays failed without it. When no replay
// used it, the first branch's set loses the entries that, of the records
// made since that branch began, only the deleted ones name and that no
// first-branch lemma doing without the decision names: the search counts
// them out, and the mirrored lemmas then hold either way.
void ProofBeforeDelRemD1Confs(Cnf *cnf);
// The replayed entries above the newest second-branch or active-implication
// entry (none when the first replayed literal already failed) are about to
// be popped: their records failed (code 5 passes the replayed literal that
// contradicted an implied one, otherwise 0; code 8 a contradiction with a
// decision-like assignment, which leaves no leaf).
void ProofReplayLeaf(Cnf *cnf, int32_t contradicted, bool contradictsDecision);
// Conditional clauses (those with an owner) hold only while part of the
// stack stays; each is a fact together with premises it leaves out, kept
// here per clause. The clause last, just made from the replayed entries that
// the latest failed replay used, is written with the rest of that replay's
// lemma and keeps it as its premises.
void ProofConditionalFromLeaf(Cnf *cnf, CCBox *last);
// A cone walk starts, passes through the conditional clause last, and ends
// in a record: the premises of the clauses passed through (noted as used)
// go into the record's proof clause, and are kept as the record's own when
// it is conditional too (record not null). False when a clause passed
// through has no premises known: the record is then no fact.
void ProofConeBegin(Cnf *cnf);
void ProofConeThrough(Cnf *cnf, CCBox *last);
bool ProofConePremises(Cnf *cnf, CCBox *record, const int32_t **extra, int32_t *nExtra);
// The conditional clause last is freed.
void ProofForgetConditional(Cnf *cnf, CCBox *last);
// Everything was popped by a restart.
void ProofTreeReset(Cnf *cnf);
