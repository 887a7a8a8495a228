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
        if (child_try_reap(c)) return WaitEnd::Ended;
        double wait = 3600;
        if (deadline > 0) {
            wait = deadline - now_seconds();
            if (wait <= 0) break;
        }
        timespec ts{
            static_cast<time_t>(wait),
            static_cast<long>((wait - static_cast<double>(static_cast<time_t>(wait))) * 1e9)};
        siginfo_t info{};
        int sig = sigtimedwait(&race_signals(), &info, &ts);
        if (sig == SIGINT || sig == SIGTERM || sig == SIGHUP) {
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
    std::string status = c.exitStatus < 0 ? "killed by signal " + std::to_string(-c.exitStatus)
                                          : "exit status " + std::to_string(c.exitStatus);
    return std::string(what) + " " + status + (err.empty() ? "" : " (" + err + ")");
}

// satprep decided alone: the answer is judged against the original, and an
// UNSATISFIABLE one under --proof by checking satprep's proof.
void judge_decision(const CnfFormula &original, const Child &c, const RaceSettings &s,
                    const PrepFiles &files, PrepOutcome *out) {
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
    std::string dir = s.proofDir + "/satfolio-prep-XXXXXX";
    if (!mkdtemp(dir.data())) {
        out->problem = "no folder in " + s.proofDir + " (" + std::strerror(errno) + ")";
        return;
    }
    files->dir = dir;
    files->out = dir + "/simplified.cnf";
    files->map = dir + "/simplified.map";
    std::vector<std::string> argv = {satprep, s.childFile, "-o", files->out, "--map", files->map};
    if (s.checkProofs) {
        files->proof = dir + "/simplify.drat";
        argv.insert(argv.end(), {"--proof", files->proof, "--binary-proof"});
    }
    if (timeLimit > 0) argv.insert(argv.end(), {"--time-limit", std::to_string(timeLimit)});
    Child c;
    if (!child_exec(&c, argv, -1, &out->problem)) return;
    const WaitEnd end = wait_for(&c, deadline, s.graceSeconds, &out->signal);
    out->seconds = now_seconds() - started;
    out->cpuSeconds = c.cpuSeconds;
    if (end != WaitEnd::Ended) {
        out->end = end == WaitEnd::Limit ? PrepEnd::Limit : PrepEnd::Signal;
    } else if (c.exitStatus == 10 || c.exitStatus == 20) {
        judge_decision(original, c, s, *files, out);
    } else if (c.exitStatus == 0) {
        out->end = PrepEnd::Simplified;
    } else {
        out->problem = failure_text(c, "satprep ended with");
    }
    child_close(&c);
}

bool extend_model(const CnfFormula &original, const std::string &satprep, const PrepFiles &files,
                  const SolverAnswer &model, SolverAnswer *extended, std::string *problem) {
    const std::string answerFile = files.dir + "/answer.out";
    FILE *to = std::fopen(answerFile.c_str(), "wb");
    const std::string text = answer_text(model);
    const bool written = to && std::fwrite(text.data(), 1, text.size(), to) == text.size();
    const bool closed = to && std::fclose(to) == 0;
    if (!written || !closed) {
        *problem = "cannot write " + answerFile;
        return false;
    }
    Child c;
    if (!child_exec(&c, {satprep, "--extend", files.map, answerFile}, -1, problem)) return false;
    child_wait(&c);
    bool ok = c.exitStatus == 10;
    if (!ok)
        *problem = failure_text(c, "satprep --extend ended with");
    else if (!judge_solver_output(original, child_output(c), c.exitStatus, extended, problem))
        ok = false, *problem = "the extended model was rejected: " + *problem;
    child_close(&c);
    unlink(answerFile.c_str());
    return ok;
}

bool combined_proof(const ProofMapping &m, int proofFd, std::string *proof, std::string *error) {
    // One mapped file per check: two checks may run at once.
    const std::string mapped = m.dir + "/mapped-" + std::to_string(getpid()) + ".drat";
    Child c;
    if (!child_exec(&c,
                    {m.satprep, "--map-proof", m.map, "/proc/self/fd/" + std::to_string(proofFd),
                     "-o", mapped},
                    proofFd, error))
        return false;
    child_wait(&c);
    bool ok = c.exitStatus == 0;
    if (!ok) *error = failure_text(c, "satprep --map-proof ended with");
    child_close(&c);
    if (ok && !(read_whole(m.prepProof, proof) && read_whole(mapped, proof))) {
        *error = "cannot read " + m.prepProof + " or " + mapped;
        ok = false;
    }
    unlink(mapped.c_str());
    return ok;
}

void remove_prep_files(PrepFiles *files) {
    if (files->dir.empty()) return;
    for (const char *name : {"simplified.cnf", "simplified.map", "simplify.drat", "answer.out"})
        unlink((files->dir + "/" + name).c_str());
    rmdir(files->dir.c_str());
    files->dir.clear();
}
