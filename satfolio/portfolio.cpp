/*
 * Holds the steps around a race: loading the formula, keeping its text where child processes can
 * open it, choosing configurations, simplifying first, and reporting the end. simplify_first
 * decides whether a race follows and on which formula; it goes through race_simplified to redirect
 * the race settings to satprep's output. After such a race extend_winner must run before finish,
 * because the winning model belongs to the simplified formula until then. RaceOutcome carries the
 * verdict and the accumulated cost from step to step, and finish turns it into output and an exit
 * status.
 */
#include "portfolio.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "cnf_input.h"

bool read_input(const std::string &path, CnfFormula *f, std::string *text, std::string *error) {
    std::vector<std::string> warnings;
    const bool ok = read_cnf_input(path, CnfDialect::Lenient, f, error, &warnings, text);
    for (const std::string &w : warnings)
        std::fprintf(stderr, "satfolio: warning: %s\n", w.c_str());
    // velmora would take the levels for clauses and could then refute a
    // formula the answers are not checked against: the children get the
    // clauses alone.
    if (ok && f->levelSectionStart < text->size()) {
        text->resize(f->levelSectionStart);
        std::fprintf(stderr, "satfolio: warning: the cvar_level section is not passed to the solvers\n");
    }
    return ok;
}

// On success the descriptor stays open on purpose: the path goes through /proc/self, so each child
// resolves it against its own inherited descriptor of that number. Closing it here would leave
// *childFile pointing at nothing.
bool input_memfd(const std::string &text, std::string *childFile, std::string *error) {
    int fd = memfd_create("satfolio-input", 0); // no close-on-exec: the children read it
    size_t done = 0;
    // write may take only part of the text, so each pass continues from done. Empty text skips the
    // loop and succeeds with an empty file.
    while (fd >= 0 && done < text.size()) {
        ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put <= 0) break;
        done += static_cast<size_t>(put);
    }
    if (fd < 0 || done < text.size()) {
        *error = "cannot keep the input in a memory file";
        return false;
    }
    *childFile = "/proc/self/fd/" + std::to_string(fd);
    return true;
}

std::vector<int> pick_configs(const PortfolioOptions &o, int count, int first, int step) {
    std::vector<int> skipped;
    std::vector<int> picked = pick_configs(solver_configs(), o.named, count, first, step,
                                           o.race.checkProofs, &skipped);
    // Under MPI first is the rank, so the skipped configurations are reported once and not by
    // every rank.
    if (first == 0)
        for (int k : skipped) {
            const SolverConfig &c = solver_configs()[static_cast<size_t>(k)];
            report(o.race.label, std::string(c.name) + " (" + config_options_text(c) +
                                     ") not raced: its proofs may fail to check");
        }
    return picked;
}

// Returns the answer's own exit status, 1 when no process could be started, and 0 when the race
// ended without an answer.
int finish(const RaceOutcome &out, const RaceSettings &s, double wallSeconds,
           const std::string &where) {
    char cost[96];
    std::snprintf(cost, sizeof cost, "cpu %.2f s in %d processes, wall %.2f s", out.cpuSeconds,
                  out.processes, wallSeconds);
    if (out.end == RaceEnd::Answer) {
        char line[256];
        if (out.winner < 0) {
            std::snprintf(line, sizeof line, "winner satprep, the simplification alone, after %.2f s",
                          out.seconds);
        } else {
            const SolverConfig &c = solver_configs()[static_cast<size_t>(out.winner)];
            std::snprintf(line, sizeof line, "winner %s (%s)%s after %.2f s", c.name,
                          config_options_text(c).c_str(), where.c_str(), out.seconds);
        }
        // The verdict's note is appended outside the fixed buffer, so a long option list can cut
        // the winner line short but not this part.
        std::string text = line;
        if (out.answer.verdict == Verdict::Unsat)
            text += out.proofChecked ? ", proof verified" : ", proof not checked (no --proof)";
        else
            text += ", model verified";
        report("", text);
        report("", cost);
        print_answer(out.answer);
        return answer_exit_status(out.answer.verdict);
    }
    if (out.end == RaceEnd::Exhausted && out.processes == 0) {
        std::fprintf(stderr, "satfolio: no configuration could be started\n");
        return 1;
    }
    std::string why;
    switch (out.end) {
    case RaceEnd::Limit:
        why = "time limit of " + std::to_string(s.limitSeconds) + " s reached";
        break;
    case RaceEnd::Signal:
        why = std::string("stopped by ") + (out.signal == SIGINT    ? "SIGINT"
                                            : out.signal == SIGTERM ? "SIGTERM"
                                                                    : "SIGHUP");
        break;
    default:
        why = "every configuration ended without an answer";
        break;
    }
    report("", "no answer: " + why);
    report("", cost);
    print_answer(SolverAnswer{});
    return 0;
}

// On RaceOriginal *s is left as the caller set it, so it must already hold the settings for the
// original formula. On Done *out is ready for finish.
PrepNext simplify_first(const CnfFormula &f, const PortfolioOptions &o, double started,
                        PrepStep *step, RaceSettings *s, RaceOutcome *out) {
    const int limit = o.race.limitSeconds;
    // The simplification gets a tenth of the time limit; its effort budgets
    // usually end it much sooner.
    PrepOutcome &prep = step->prep;
    // A limit of 100 gives satprep 10 s; a limit of 5 divides to 0 and is raised to 1, since 0 is
    // what is passed when there is no limit.
    run_satprep(f, o.satprep, o.race, limit > 0 ? started + limit : 0,
                limit > 0 ? std::max(1, limit / 10) : 0, &step->files, &prep);
    *out = RaceOutcome{};
    out->cpuSeconds = prep.cpuSeconds;
    out->processes = 1;
    switch (prep.end) {
    case PrepEnd::Failed:
        report(o.race.label, "satprep failed, racing the original formula: " + prep.problem);
        return PrepNext::RaceOriginal;
    case PrepEnd::Decided:
        // winner is not set here and keeps its default from the reset above; finish credits
        // satprep only when it is negative.
        out->end = RaceEnd::Answer;
        out->answer = std::move(prep.answer);
        out->seconds = prep.seconds;
        out->proofChecked = prep.proofChecked;
        return PrepNext::Done;
    case PrepEnd::Limit:
    case PrepEnd::Signal:
        out->end = prep.end == PrepEnd::Limit ? RaceEnd::Limit : RaceEnd::Signal;
        out->signal = prep.signal;
        return PrepNext::Done;
    case PrepEnd::Simplified:
        break;
    }
    std::string error;
    // The text is kept beside the parsed formula because under MPI rank 0 sends it to the other
    // ranks.
    if (!read_input(step->files.out, &step->simplified, &step->text, &error)) {
        report(o.race.label,
               "satprep's output is unreadable, racing the original formula: " + error);
        return PrepNext::RaceOriginal;
    }
    report(o.race.label, prep_summary(f, step->simplified, prep));
    race_simplified(f, o, step->files.out, step->files, prep.seconds, s);
    return PrepNext::RaceSimplified;
}

void race_simplified(const CnfFormula &original, const PortfolioOptions &o,
                     const std::string &childFile, const PrepFiles &files, double prepSeconds,
                     RaceSettings *s) {
    s->childFile = childFile;
    // With a limit of 100 and 7.9 s spent, 93 remain. The floor of 1 matters because a limit of 0
    // means none.
    if (o.race.limitSeconds > 0)
        s->limitSeconds = std::max(1, o.race.limitSeconds - static_cast<int>(prepSeconds));
    // The mapping stores the address of original, which must therefore outlive the race.
    s->mapping = ProofMapping{&original, o.satprep, files.map, files.proof, files.dir};
}

// False only when a model fails to extend, which asks the caller for a second race; an
// unsatisfiable verdict or no answer needs no extension. The costs are added before that test, so
// satprep's share is counted whatever the result.
bool extend_winner(const CnfFormula &f, const PortfolioOptions &o, const PrepStep &step,
                   RaceOutcome *out) {
    out->seconds += step.prep.seconds;
    out->cpuSeconds += step.prep.cpuSeconds;
    ++out->processes;
    if (out->end != RaceEnd::Answer || out->answer.verdict != Verdict::Sat) return true;
    SolverAnswer extended;
    std::string error;
    if (!extend_model(f, o.satprep, step.files, out->answer, &extended, &error)) {
        report(o.race.label, "the winner's model does not extend to the original formula, "
                             "racing the original: " + error);
        return false;
    }
    out->answer = std::move(extended);
    return true;
}
