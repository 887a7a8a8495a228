/*
 * Runs satprep as a child process in three roles: to simplify the input, to extend a model back
 * and to map a proof back. run_satprep, or make_prep_files on the other MPI ranks, fills a
 * PrepFiles first; extend_model and combined_proof then hand its map to satprep again. The files
 * are reached through open descriptors, so these must stay open until remove_prep_files. An answer
 * of satprep's counts only once it has been judged against the original formula.
 */
#include "prep.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "children.h"
#include "drat_check.h"

namespace {

enum class WaitEnd { Ended, Limit, Signal };

// Waits for `c` to end, or for the wall-clock `deadline` (0: none) or a
// stopping signal, after which it is stopped and reaped.
WaitEnd wait_for(Child *c, double deadline, double graceSeconds, int *signal) {
    for (;;) {
        // Reaping comes before the deadline test, so a child that has already ended when the limit
        // passes still counts as Ended and its result is used.
        if (child_try_reap(c)) return WaitEnd::Ended;
        // Without a deadline the pause is merely capped at an hour; a return of 0 just leads back
        // to another attempt to reap.
        double wait = 3600;
        if (deadline > 0) {
            wait = deadline - now_seconds();
            if (wait <= 0) break;
        }
        if (int sig = pause_for_signals(wait); sig != 0) {
            *signal = sig;
            std::vector<Child *> running{c};
            children_stop(running, graceSeconds);
            return WaitEnd::Signal;
        }
    }
    std::vector<Child *> running{c};
    children_stop(running, graceSeconds);
    return WaitEnd::Limit;
}

// Appends to *text without clearing it, which combined_proof relies on to join two files. After a
// read error *text keeps what was read so far, so callers must go by the result.
bool read_whole(const std::string &path, std::string *text) {
    FILE *in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    char buf[1 << 16];
    size_t got = 0;
    while ((got = std::fread(buf, 1, sizeof buf, in)) > 0)
        text->append(buf, got);
    const bool ok = !std::ferror(in);
    std::fclose(in);
    return ok;
}

// The first line satprep wrote on standard error, to say why it failed.
std::string failure_text(const Child &c, const char *what) {
    std::string err = child_error_start(c);
    // A negative exit status stands for a signal: -9 gives "killed by signal 9", while 3 gives
    // "exit status 3".
    std::string status = c.exitStatus < 0 ? "killed by signal " + std::to_string(-c.exitStatus)
                                          : "exit status " + std::to_string(c.exitStatus);
    return std::string(what) + " " + status + (err.empty() ? "" : " (" + err + ")");
}

// satprep decided alone: the answer is judged against the original, and an
// UNSATISFIABLE one under --proof by checking satprep's proof.
void judge_decision(const CnfFormula &original, const Child &c, const RaceSettings &s,
                    const PrepFiles &files, PrepOutcome *out) {
    // The early returns leave out->end at Failed, its default, even where out->answer is already
    // filled in; only the last line turns it into Decided.
    if (!judge_solver_output(original, child_output(c), c.exitStatus, &out->answer,
                             &out->problem)) {
        out->problem = "satprep's own answer was rejected: " + out->problem;
        return;
    }
    if (out->answer.verdict == Verdict::Unsat && s.checkProofs) {
        std::string proof;
        if (!read_whole(files.proof, &proof)) {
            out->problem = "cannot read satprep's proof " + files.proof;
            return;
        }
        // The proof is checked against the original formula, not satprep's output, since satprep
        // refuted the original.
        DratResult r = check_drat(original, proof, DratMode::Backward);
        if (!r.verified) {
            out->problem = "satprep's proof was rejected: " + drat_summary(r);
            return;
        }
        out->proofChecked = true;
    }
    out->end = PrepEnd::Decided;
}

} // namespace

void run_satprep(const CnfFormula &original, const std::string &satprep, const RaceSettings &s,
                 double deadline, int timeLimit, PrepFiles *files, PrepOutcome *out) {
    *out = PrepOutcome{};
    const double started = now_seconds();
    files->dir = s.proofDir;
    for (int *fd : {&files->outFd, &files->mapFd, &files->proofFd}) {
        // proofFd comes last in the list, so stopping here leaves it at -1, which read_prep_files
        // later takes to mean that no proof was made.
        if (fd == &files->proofFd && !s.checkProofs) break;
        *fd = open_unnamed_file(files->dir, false, &out->problem);
        if (*fd < 0) return;
    }
    files->out = fd_path(files->outFd);
    files->map = fd_path(files->mapFd);
    std::vector<std::string> argv = {satprep, s.childFile, "-o", files->out, "--map", files->map};
    if (s.checkProofs) {
        files->proof = fd_path(files->proofFd);
        argv.insert(argv.end(), {"--proof", files->proof, "--binary-proof"});
    }
    if (timeLimit > 0) argv.insert(argv.end(), {"--time-limit", std::to_string(timeLimit)});
    Child c;
    // This return, like the one for a file that cannot be made, leaves the end at Failed with the
    // reason in out->problem.
    if (!child_exec(&c, argv, {}, &out->problem)) return;
    const WaitEnd end = wait_for(&c, deadline, s.graceSeconds, &out->signal);
    out->seconds = now_seconds() - started;
    out->cpuSeconds = c.cpuSeconds;
    // How the wait ended is looked at before the exit status, because a child that was stopped has
    // a status that says nothing about the formula. After that 10 and 20 are the usual satisfiable
    // and unsatisfiable codes, 0 means there is a simplified formula, and anything else is a
    // failure.
    if (end != WaitEnd::Ended) {
        out->end = end == WaitEnd::Limit ? PrepEnd::Limit : PrepEnd::Signal;
    } else if (c.exitStatus == 10 || c.exitStatus == 20) {
        judge_decision(original, c, s, *files, out);
    } else if (c.exitStatus == 0) {
        out->end = PrepEnd::Simplified;
    } else {
        out->problem = failure_text(c, "satprep ended with");
    }
    // Closed last, because judge_decision and failure_text still read what the child wrote.
    child_close(&c);
}

bool extend_model(const CnfFormula &original, const std::string &satprep, const PrepFiles &files,
                  const SolverAnswer &model, SolverAnswer *extended, std::string *problem) {
    // The model travels in an unnamed file that the child opens through its descriptor, so the
    // descriptor stays open here until the child has ended.
    const int answerFd = open_unnamed_file(files.dir, false, problem);
    if (answerFd < 0) return false;
    const std::string answerFile = fd_path(answerFd);
    const std::string text = answer_text(model);
    // A short write counts as a failure too: satprep must not get half a model.
    if (write(answerFd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        *problem = "cannot write the winner's model for satprep";
        close(answerFd);
        return false;
    }
    Child c;
    if (!child_exec(&c, {satprep, "--extend", files.map, answerFile}, {}, problem)) return false;
    child_wait(&c);
    // Extending a model can only end in a satisfiable answer, so even 20 or 0 is a failure here.
    // With 10 the extended model still has to pass the check against the original.
    bool ok = c.exitStatus == 10;
    if (!ok)
        *problem = failure_text(c, "satprep --extend ended with");
    else if (!judge_solver_output(original, child_output(c), c.exitStatus, extended, problem))
        ok = false, *problem = "the extended model was rejected: " + *problem;
    child_close(&c);
    close(answerFd);
    return ok;
}

bool combined_proof(const ProofMapping &m, int proofFd, std::string *proof, std::string *error) {
    // Unnamed like the rest: a check killed midway leaves no partial proof.
    const int mappedFd = open_unnamed_file(m.dir, false, error);
    if (mappedFd < 0) return false;
    const std::string mapped = fd_path(mappedFd);
    Child c;
    // proofFd is close-on-exec, so it is listed for child_exec to pass on; satprep then opens it
    // by its /proc/self/fd name.
    if (!child_exec(&c,
                    {m.satprep, "--map-proof", m.map, "/proc/self/fd/" + std::to_string(proofFd),
                     "-o", mapped},
                    {proofFd}, error)) {
        close(mappedFd);
        return false;
    }
    child_wait(&c);
    bool ok = c.exitStatus == 0;
    if (!ok) *error = failure_text(c, "satprep --map-proof ended with");
    child_close(&c);
    // The order matters: the mapped steps build on clauses that satprep's own proof derives from
    // the original, so that proof goes first. Both reads append, so *proof must be empty on entry.
    if (ok && !(read_whole(m.prepProof, proof) && read_whole(mapped, proof))) {
        *error = "cannot read satprep's proof or the mapped one";
        ok = false;
    }
    close(mappedFd);
    return ok;
}

bool read_prep_files(const PrepFiles &files, std::string *map, std::string *proof) {
    // *proof is left untouched when no proof was made.
    return read_whole(files.map, map) && (files.proofFd < 0 || read_whole(files.proof, proof));
}

bool make_prep_files(const std::string &dir, const std::string &map, const std::string &proof,
                     bool withProof, PrepFiles *files, std::string *error) {
    files->dir = dir;
    for (int *fd : {&files->mapFd, &files->proofFd}) {
        const bool isMap = fd == &files->mapFd;
        if (!isMap && !withProof) break;
        *fd = open_unnamed_file(dir, false, error);
        // On failure the descriptors made so far stay in *files, for remove_prep_files to close.
        if (*fd < 0) return false;
        const std::string &text = isMap ? map : proof;
        size_t done = 0;
        while (done < text.size()) {
            // write may take only part of the text, so the loop goes on from where it stopped: of
            // 10 bytes with 4 taken, the next call offers the 6 from offset 4.
            const ssize_t put = write(*fd, text.data() + done, text.size() - done);
            if (put <= 0) {
                *error = "cannot write satprep's " + std::string(isMap ? "map" : "proof") +
                         " in " + dir;
                return false;
            }
            done += static_cast<size_t>(put);
        }
        (isMap ? files->map : files->proof) = fd_path(*fd);
    }
    return true;
}

std::string prep_summary(const CnfFormula &original, const CnfFormula &simplified,
                         const PrepOutcome &prep) {
    char line[200];
    // snprintf cuts the line to fit the buffer rather than overrun it.
    std::snprintf(line, sizeof line,
                  "satprep left %d variables and %d clauses of %d and %d, in %.2f s, cpu %.2f s",
                  simplified.varsNum, clause_count(simplified), original.varsNum,
                  clause_count(original), prep.seconds, prep.cpuSeconds);
    return line;
}

void remove_prep_files(PrepFiles *files) {
    // Setting each descriptor to -1 makes a second call do nothing, and files that were never made
    // are skipped.
    for (int *fd : {&files->outFd, &files->mapFd, &files->proofFd})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
}
