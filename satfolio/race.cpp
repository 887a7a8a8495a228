/*
 * Races solver processes on one formula and keeps the first answer that passes its check. run_race
 * starts an entrant per configuration, then loops: it reaps the children that have ended, tests
 * the reasons to stop, and sleeps until a signal or a timeout. An UNSAT answer under proof
 * checking does not win at once; its proof goes to a forked checker that joins the race as another
 * entrant. The entrants share one Race, whose running count must match their running flags, and
 * stop_all ends whatever is left.
 */
#include "race.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "children.h"
#include "drat_check.h"
#include "prep.h"
#include "report.h"

namespace {

// One process of the race: a solver, or the check of a solver's proof.
struct Entrant {
    Child child;
    int config = -1;
    // Decides which handler reap_ended calls, and becomes RaceOutcome::proofChecked if this
    // entrant wins.
    bool checksProof = false;
    int proofFd = -1; // an unnamed file; closed once nothing needs it
    // True from a successful start until the child is reaped or stopped; an entrant that failed to
    // start stays in the list with false and is passed over.
    bool running = false;
};

std::string seconds_text(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f s", s);
    return buf;
}

// config must be an index into solver_configs(); the -1 of an unset entrant is not one.
const char *config_name(int config) {
    return solver_configs()[static_cast<size_t>(config)].name;
}


// Checks the proof in the file `proofFd` against the formula, or, with a
// mapping, satprep's proof and the mapped one against the original; runs in
// a forked child, so that the race keeps listening to the other solvers and
// to signals. Writes the checker's summary to `outFd`; 0 when the proof checks.
int check_proof_file(const CnfFormula &f, const ProofMapping &mapping, int proofFd, int outFd) {
    std::string line;
    // The status is 0 for a verified proof, 1 for one that is rejected or cannot be read, and 2
    // when the summary could not be written.
    if (mapping.original) {
        std::string combined, error;
        if (!combined_proof(mapping, proofFd, &combined, &error)) {
            line = error + "\n";
            return write(outFd, line.data(), line.size()) < 0 ? 2 : 1;
        }
        DratResult r = check_drat(*mapping.original, combined, DratMode::Backward);
        line = drat_summary(r) + " (with satprep's proof, against the original)\n";
        if (write(outFd, line.data(), line.size()) < 0) return 2;
        return r.verified ? 0 : 1;
    }
    struct stat st {};
    if (fstat(proofFd, &st) != 0) {
        line = std::string("cannot read the proof (") + std::strerror(errno) + ")\n";
        return write(outFd, line.data(), line.size()) < 0 ? 2 : 1;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    // mmap refuses a length of 0, so an empty proof file is not mapped and goes to the checker as
    // an empty view.
    void *map = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, proofFd, 0) : nullptr;
    if (map == MAP_FAILED) {
        line = "cannot map the proof\n";
        return write(outFd, line.data(), line.size()) < 0 ? 2 : 1;
    }
    std::string_view proof(static_cast<const char *>(map), map ? size : 0);
    DratResult r = check_drat(f, proof, DratMode::Backward);
    line = drat_summary(r) + "\n";
    if (write(outFd, line.data(), line.size()) < 0) return 2;
    return r.verified ? 0 : 1;
}

struct Race {
    const CnfFormula &f;
    const RaceSettings &s;
    RaceOutcome *out;
    double startedAt = 0;
    std::deque<Entrant> entrants; // stable addresses
    // How many entrants have running set; at 0 the race is exhausted.
    int running = 0;
};

// Repeated calls do nothing, which lets the handlers and reap_ended both call it on the same
// entrant.
void close_proof(Entrant *e) {
    if (e->proofFd >= 0) close(e->proofFd);
    e->proofFd = -1;
}

void start_solver(Race *r, int config) {
    Entrant &e = r->entrants.emplace_back();
    e.config = config;
    std::string error, proofPath;
    if (r->s.checkProofs) {
        // Unnamed, so that no partial proof stays behind whatever ends
        // satfolio; the solver alone inherits it.
        e.proofFd = open_unnamed_file(r->s.proofDir, true, &error);
        if (e.proofFd < 0) {
            // A solver that cannot start is reported and the race goes on with the others.
            report(r->s.label, std::string(config_name(config)) + " not started: " + error);
            return;
        }
        proofPath = fd_path(e.proofFd);
    }
    std::vector<std::string> argv =
        config_argv(solver_configs()[static_cast<size_t>(config)], r->s.paths, r->s.childFile,
                    r->s.solverLimitSeconds, proofPath);
    // The proof file was opened close-on-exec, so naming its descriptor here is what lets this one
    // solver keep it.
    if (!child_exec(&e.child, argv, {e.proofFd}, &error)) {
        report(r->s.label, std::string(config_name(config)) + " not started: " + error);
        close_proof(&e);
        return;
    }
    e.running = true;
    ++r->running;
}

void start_proof_check(Race *r, Entrant *solver) {
    Entrant &e = r->entrants.emplace_back();
    e.config = solver->config;
    e.checksProof = true;
    e.proofFd = solver->proofFd; // the check closes it
    // Ownership of the descriptor moves to the check: with -1 here, the close_proof at the end of
    // solver_ended leaves the file open.
    solver->proofFd = -1;
    const CnfFormula &f = r->f;
    const ProofMapping &mapping = r->s.mapping;
    const int proofFd = e.proofFd;
    std::string error;
    // The fork gives the child its own copy of the formula and the mapping, so the captured
    // references stay valid there.
    if (!child_fork(
            &e.child,
            [&f, &mapping, proofFd](int outFd) {
                return check_proof_file(f, mapping, proofFd, outFd);
            },
            &error)) {
        report(r->s.label,
               std::string("proof of ") + config_name(e.config) + " not checked: " + error);
        close_proof(&e);
        return;
    }
    e.running = true;
    ++r->running;
}

void win(Race *r, const Entrant &e, SolverAnswer answer) {
    r->out->end = RaceEnd::Answer;
    r->out->answer = std::move(answer);
    r->out->winner = e.config;
    r->out->seconds = now_seconds() - r->startedAt;
    // False when a solver wins directly, true when its proof check does; the winner is the
    // solver's configuration either way.
    r->out->proofChecked = e.checksProof;
}

// A solver ended on its own: an answer that checks wins, an UNSAT answer goes
// to its proof check first when proofs are asked for, anything else is
// reported and left behind.
void solver_ended(Race *r, Entrant *e) {
    const std::string name = config_name(e->config);
    const std::string output = child_output(e->child);
    SolverAnswer answer;
    std::string problem;
    // Judged against the formula raced, which is satprep's output when the race follows a
    // simplification.
    if (!judge_solver_output(r->f, output, e->child.exitStatus, &answer, &problem)) {
        std::string err = child_error_start(e->child);
        report(r->s.label,
               name + " ignored: " + problem + (err.empty() ? "" : " (stderr: " + err + ")"));
    } else if (answer.verdict == Verdict::Unknown) {
        report(r->s.label,
               name + " ended without an answer after " + seconds_text(e->child.wallSeconds));
    } else if (answer.verdict == Verdict::Unsat && r->s.checkProofs) {
        report(r->s.label, name + " answered UNSATISFIABLE after " +
                               seconds_text(e->child.wallSeconds) + "; checking its proof");
        start_proof_check(r, e);
    } else {
        win(r, *e, std::move(answer));
    }
    // If a proof check was started it has taken the descriptor already, so this closes only a
    // proof that nothing will read.
    close_proof(e);
}

void proof_check_ended(Race *r, Entrant *e) {
    std::string summary = child_output(e->child);
    // The checker's summary ends in a newline, which would break the report line in two.
    while (!summary.empty() && summary.back() == '\n')
        summary.pop_back();
    close_proof(e);
    if (e->child.exitStatus == 0) {
        SolverAnswer unsat;
        unsat.verdict = Verdict::Unsat;
        win(r, *e, unsat);
        return;
    }
    // A killed check may have written no summary or only part of one, so the signal is reported
    // instead.
    if (e->child.exitStatus < 0)
        summary = "the check was killed by signal " + std::to_string(-e->child.exitStatus);
    report(r->s.label, std::string("proof of ") + config_name(e->config) +
                           " rejected, its UNSATISFIABLE not trusted: " + summary);
}

void reap_ended(Race *r) {
    // By index: a proof check started here adds an entrant.
    for (size_t i = 0; i < r->entrants.size(); ++i) {
        // The reference outlives the emplace_back in start_proof_check because a deque does not
        // move its elements when it grows at the end.
        Entrant &e = r->entrants[i];
        if (!e.running || !child_try_reap(&e.child)) continue;
        e.running = false;
        // Counted down before the handler runs, so that a proof check started there counts up
        // again: with one solver left the count goes 1, 0, 1 and run_race does not take the race
        // for exhausted.
        --r->running;
        r->out->cpuSeconds += e.child.cpuSeconds;
        ++r->out->processes;
        // Once there is an answer, children that ended in the same pass add their cost but can no
        // longer replace the winner.
        if (r->out->end != RaceEnd::Answer) {
            if (e.checksProof)
                proof_check_ended(r, &e);
            else
                solver_ended(r, &e);
        }
        // Must follow the handlers, which read the child's output and error text.
        child_close(&e.child);
        close_proof(&e);
    }
}

void stop_all(Race *r) {
    std::vector<Child *> running;
    for (Entrant &e : r->entrants)
        if (e.running) running.push_back(&e.child);
    // The children are stopped in one call rather than one after another. Their processor time is
    // read only afterwards, once they have ended.
    children_stop(running, r->s.graceSeconds);
    for (Entrant &e : r->entrants) {
        if (!e.running) continue;
        e.running = false;
        r->out->cpuSeconds += e.child.cpuSeconds;
        ++r->out->processes;
        child_close(&e.child);
        close_proof(&e);
    }
    r->running = 0;
}

} // namespace

void run_race(const CnfFormula &f, const RaceSettings &s, const std::function<bool()> &poll,
              double pollSeconds, RaceOutcome *out) {
    *out = RaceOutcome{};
    Race r{f, s, out, now_seconds(), {}, 0};
    // 0 stands for no deadline: a race started at 100 with a limit of 60 ends at 160, one with a
    // limit of 0 has none.
    const double deadline = s.limitSeconds > 0 ? r.startedAt + s.limitSeconds : 0;
    for (int config : s.configs)
        start_solver(&r, config);
    for (;;) {
        // Reaping comes first in each round, so an answer that is already there beats the poll and
        // the deadline.
        reap_ended(&r);
        if (out->end == RaceEnd::Answer) break;
        // Proof checks count as running too, so the race is not given up while one is still
        // pending.
        if (r.running == 0) {
            out->end = RaceEnd::Exhausted;
            break;
        }
        if (poll && poll()) {
            out->end = RaceEnd::Stopped;
            break;
        }
        // The sleep is the shorter of the poll interval and the time left: polling every 0.5 s
        // with 0.2 s left waits 0.2 s. With neither, it wakes once an hour at the latest.
        double wait = poll ? pollSeconds : 3600;
        if (deadline > 0) {
            double left = deadline - now_seconds();
            if (left <= 0) {
                out->end = RaceEnd::Limit;
                break;
            }
            if (left < wait) wait = left;
        }
        if (int sig = pause_for_signals(wait); sig != 0) {
            out->end = RaceEnd::Signal;
            out->signal = sig;
            break;
        }
    }
    // Reached by every way out of the loop, so no child outlives the call and the processor time
    // of the losers is included.
    stop_all(&r);
}
