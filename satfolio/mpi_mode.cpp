// satfolio over MPI: rank 0 reads the formula and sends it to every rank,
// simplifies it once with satprep and sends the output too, each rank races
// its share of the configurations on its own host, and rank 0 takes the first
// answer that checks (a model extended to the original and checked again),
// tells every rank to stop, and prints it.
//
// Messages: when simplifying, every rank other than 0 first receives one
// word of how satprep went (and its output); then, per round, sends rank 0
// exactly one result (its answer, or none) and receives exactly one stop, so
// nothing is left unmatched when the job ends. A stop may ask for a second
// round, on the original, when a model of satprep's output did not extend.
#include <mpi.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "children.h"
#include "portfolio.h"

namespace {

constexpr int kTagResult = 1;
constexpr int kTagStop = 2;
constexpr int kTagPrep = 3;
constexpr double kPollSeconds = 0.02;

// A result: verdict, configuration, proof checked, milliseconds to the answer,
// processor milliseconds and processes of the rank, then the model.
enum ResultField { kVerdict, kConfig, kProofChecked, kMillis, kCpuMillis, kProcesses, kModel };

std::vector<int> result_message(const RaceOutcome &out) {
    std::vector<int> m(kModel);
    const bool answered = out.end == RaceEnd::Answer;
    m[kVerdict] =
        answered ? static_cast<int>(out.answer.verdict) : static_cast<int>(Verdict::Unknown);
    m[kConfig] = out.winner;
    m[kProofChecked] = out.proofChecked;
    m[kMillis] = static_cast<int>(out.seconds * 1000);
    m[kCpuMillis] = static_cast<int>(out.cpuSeconds * 1000);
    m[kProcesses] = out.processes;
    if (answered) m.insert(m.end(), out.answer.model.begin(), out.answer.model.end());
    return m;
}

std::vector<int> receive_result(int *from) {
    MPI_Status st;
    MPI_Probe(MPI_ANY_SOURCE, kTagResult, MPI_COMM_WORLD, &st);
    int n = 0;
    MPI_Get_count(&st, MPI_INT, &n);
    std::vector<int> m(static_cast<size_t>(n));
    MPI_Recv(m.data(), n, MPI_INT, st.MPI_SOURCE, kTagResult, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    *from = st.MPI_SOURCE;
    return m;
}

} // namespace

bool message_waiting(int source, int tag) {
    int flag = 0;
    MPI_Iprobe(source, tag, MPI_COMM_WORLD, &flag, MPI_STATUS_IGNORE);
    return flag != 0;
}

// Rank 0 reads the input; every rank gets its plain text through broadcasts,
// so the file need not be on a shared file system, and reads the formula
// from it. A size of -1 tells the others that reading failed.
bool share_input(int rank, const std::string &file, CnfFormula *f, std::string *text) {
    long long size = 0;
    std::string error;
    if (rank == 0) {
        if (read_input(file, f, text, &error))
            size = static_cast<long long>(text->size());
        else {
            std::fprintf(stderr, "satfolio: %s\n", error.c_str());
            size = -1;
        }
    }
    MPI_Bcast(&size, 1, MPI_LONG_LONG, 0, MPI_COMM_WORLD);
    if (size < 0) return false;
    text->resize(static_cast<size_t>(size));
    constexpr long long kChunk = 1 << 30;
    for (long long at = 0; at < size; at += kChunk) {
        int n = static_cast<int>(size - at < kChunk ? size - at : kChunk);
        MPI_Bcast(text->data() + at, n, MPI_CHAR, 0, MPI_COMM_WORLD);
    }
    // The text parsed on rank 0, so it parses here too.
    if (rank != 0 && !parse_cnf(*text, f, &error, CnfDialect::Lenient)) {
        std::fprintf(stderr, "satfolio: rank %d: %s\n", rank, error.c_str());
        MPI_Abort(MPI_COMM_WORLD, 1);
    }
    return true;
}

namespace {

// What rank 0 sends every other rank once satprep has run: these fields,
// then satprep's output, its map and its proof.
enum PrepField { kNext, kPrepMillis, kTextBytes, kMapBytes, kProofBytes, kPrepHeader };

// A stop tells a rank that the job ends, or that it is to race again on the
// original formula (the winner's model of satprep's output did not extend).
enum StopWhat { kStopEnd = 1, kStopRaceOriginal = 2 };

// Rank 0: the message telling the other ranks how to go on; empty when it
// would be too large for one message.
std::string prep_message(PrepNext next, const PrepStep &step, const std::string &map,
                         const std::string &proof) {
    const bool simplified = next == PrepNext::RaceSimplified;
    long long head[kPrepHeader] = {static_cast<long long>(next),
                                   static_cast<long long>(step.prep.seconds * 1000),
                                   simplified ? static_cast<long long>(step.text.size()) : 0,
                                   simplified ? static_cast<long long>(map.size()) : 0,
                                   simplified ? static_cast<long long>(proof.size()) : 0};
    const long long size =
        static_cast<long long>(sizeof head) + head[kTextBytes] + head[kMapBytes] + head[kProofBytes];
    if (size > INT_MAX) return {};
    std::string m(reinterpret_cast<const char *>(head), sizeof head);
    if (simplified) m += step.text + map + proof;
    return m;
}

// Rank 0: runs satprep and tells the other ranks how to go on; sets *s to
// race step->simplified when that is next.
PrepNext simplify_and_send(const CnfFormula &f, const PortfolioOptions &o, int ranks,
                           double started, PrepStep *step, RaceSettings *s, RaceOutcome *out) {
    PrepNext next = simplify_first(f, o, started, step, s, out);
    std::string map, proof, m;
    if (next == PrepNext::RaceSimplified) {
        if (!read_prep_files(step->files, &map, &proof))
            report(o.race.label, "cannot read satprep's map or proof, racing the original formula");
        else if (m = prep_message(next, *step, map, proof); m.empty())
            report(o.race.label,
                   "satprep's output is too large for one message, racing the original formula");
        if (m.empty()) {
            next = PrepNext::RaceOriginal;
            *s = o.race;
        }
    }
    if (m.empty()) m = prep_message(next, *step, map, proof);
    for (int rank = 1; rank < ranks; ++rank)
        MPI_Send(m.data(), static_cast<int>(m.size()), MPI_BYTE, rank, kTagPrep, MPI_COMM_WORLD);
    return next;
}

// What the other ranks keep of satprep's run on rank 0.
struct RankPrep {
    PrepNext next = PrepNext::RaceOriginal;
    CnfFormula simplified;
    PrepFiles files;
};

// Another rank: waits for rank 0's word after satprep and, for a race on its
// output, keeps the output in a memory file for the solvers and the map and
// proof in files for the proof checks, and sets *s to race it. False when
// there is nothing to race: satprep decided, the limit, or a signal came.
bool receive_prep(const CnfFormula &f, const PortfolioOptions &o, int rank, RankPrep *p,
                  RaceSettings *s) {
    while (!message_waiting(0, kTagPrep))
        if (pause_for_signals(kPollSeconds) != 0) return false; // mpirun is ending the job
    MPI_Status st;
    MPI_Probe(0, kTagPrep, MPI_COMM_WORLD, &st);
    int n = 0;
    MPI_Get_count(&st, MPI_BYTE, &n);
    std::string m(static_cast<size_t>(n), '\0');
    MPI_Recv(m.data(), n, MPI_BYTE, 0, kTagPrep, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    long long head[kPrepHeader];
    std::memcpy(head, m.data(), sizeof head);
    p->next = static_cast<PrepNext>(head[kNext]);
    if (p->next != PrepNext::RaceSimplified) return p->next == PrepNext::RaceOriginal;
    size_t at = sizeof head;
    const std::string text = m.substr(at, static_cast<size_t>(head[kTextBytes]));
    at += text.size();
    const std::string map = m.substr(at, static_cast<size_t>(head[kMapBytes]));
    at += map.size();
    const std::string proof = m.substr(at, static_cast<size_t>(head[kProofBytes]));
    m.clear();
    m.shrink_to_fit();
    std::string childFile, error;
    // Rank 0 read this text, so it reads here too.
    if (!parse_cnf(text, &p->simplified, &error, CnfDialect::Lenient) ||
        !input_memfd(text, &childFile, &error) ||
        !make_prep_files(o.race.proofDir, map, proof, o.race.checkProofs, &p->files, &error)) {
        std::fprintf(stderr, "satfolio: rank %d: satprep's output: %s\n", rank, error.c_str());
        MPI_Abort(MPI_COMM_WORLD, 1);
    }
    race_simplified(f, o, childFile, p->files, head[kPrepMillis] / 1000.0, s);
    return true;
}

// Races this rank's share and sends rank 0 its one result, then waits for
// rank 0's stop, once more on the original when the stop says so.
int run_other_rank(const CnfFormula &f, const PortfolioOptions &o, int rank) {
    RaceSettings s = o.race;
    RankPrep p;
    if (o.preprocess && !receive_prep(f, o, rank, &p, &s)) {
        remove_prep_files(&p.files);
        return 0;
    }
    const CnfFormula *raced = p.next == PrepNext::RaceSimplified ? &p.simplified : &f;
    int stop = 0;
    auto poll = [&stop] {
        if (!message_waiting(0, kTagStop)) return false;
        MPI_Recv(&stop, 1, MPI_INT, 0, kTagStop, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        return true;
    };
    for (;;) {
        stop = 0;
        RaceOutcome out;
        run_race(*raced, s, poll, kPollSeconds, &out);
        std::vector<int> m = result_message(out);
        MPI_Send(m.data(), static_cast<int>(m.size()), MPI_INT, 0, kTagResult, MPI_COMM_WORLD);
        bool ending = false;
        while (stop == 0 && !poll())
            if (pause_for_signals(kPollSeconds) != 0) {
                ending = true; // mpirun is ending the job
                break;
            }
        if (ending || stop != kStopRaceOriginal) break;
        s = o.race;
        raced = &f;
    }
    remove_prep_files(&p.files);
    return 0;
}

struct Root {
    const CnfFormula &f; // the formula raced
    const RaceSettings &s;
    int pending = 0; // ranks whose result has not come
    RaceOutcome remote;
    int remoteRank = -1;
    double cpuSeconds = 0;
    int processes = 0;
};

// Takes one rank's result; its answer is checked here again before it can
// win, against the formula raced.
void take_result(Root *r) {
    int from = 0;
    std::vector<int> m = receive_result(&from);
    --r->pending;
    r->cpuSeconds += m[kCpuMillis] / 1000.0;
    r->processes += m[kProcesses];
    const auto verdict = static_cast<Verdict>(m[kVerdict]);
    if (verdict == Verdict::Unknown || r->remoteRank >= 0) return;
    SolverAnswer a;
    a.verdict = verdict;
    a.model.assign(m.begin() + kModel, m.end());
    SolverAnswer checked;
    std::string problem;
    const std::string label = "rank " + std::to_string(from) + ": ";
    if (!judge_solver_output(r->f, answer_text(a), answer_exit_status(verdict), &checked,
                             &problem)) {
        report(label, "answer rejected: " + problem);
        return;
    }
    r->remote.end = RaceEnd::Answer;
    r->remote.answer = std::move(checked);
    r->remote.winner = m[kConfig];
    r->remote.proofChecked = m[kProofChecked] != 0;
    r->remote.seconds = m[kMillis] / 1000.0;
    r->remoteRank = from;
}

// One round on rank 0: its own race and the other ranks' results, until an
// answer checks, every rank has ended without one, the limit or a signal.
// *out holds the winner, this rank's or another's (*where says which), and
// this rank's processor time; the other ranks are not yet stopped.
void root_race(Root *r, RaceOutcome *out, std::string *where) {
    auto poll = [r] {
        while (r->pending > 0 && r->remoteRank < 0 &&
               message_waiting(MPI_ANY_SOURCE, kTagResult))
            take_result(r);
        return r->remoteRank >= 0;
    };
    const double started = now_seconds();
    run_race(r->f, r->s, poll, kPollSeconds, out);
    // This rank ran out of configurations: the others may still answer.
    if (out->end == RaceEnd::Exhausted) {
        const double deadline = r->s.limitSeconds > 0 ? started + r->s.limitSeconds : 0;
        while (!poll() && r->pending > 0) {
            if (deadline > 0 && now_seconds() >= deadline) {
                out->end = RaceEnd::Limit;
                break;
            }
            if (int sig = pause_for_signals(kPollSeconds); sig != 0) {
                out->end = RaceEnd::Signal;
                out->signal = sig;
                break;
            }
        }
    }
    where->clear();
    if (r->remoteRank >= 0) {
        const double cpu = out->cpuSeconds;
        const int processes = out->processes;
        *out = r->remote;
        out->cpuSeconds = cpu;
        out->processes = processes;
        *where = " on rank " + std::to_string(r->remoteRank);
    } else if (out->end == RaceEnd::Answer) {
        *where = " on rank 0";
    }
}

// Sends every other rank its stop and takes every result still to come; the
// whole round's processor time goes into *out.
void root_stop(Root *r, int ranks, StopWhat what, RaceOutcome *out) {
    for (int rank = 1; rank < ranks; ++rank) {
        int stop = what;
        MPI_Send(&stop, 1, MPI_INT, rank, kTagStop, MPI_COMM_WORLD);
    }
    while (r->pending > 0)
        take_result(r);
    out->cpuSeconds += r->cpuSeconds;
    out->processes += r->processes;
}

int run_root(const CnfFormula &f, const PortfolioOptions &o, int ranks) {
    const double started = now_seconds();
    RaceSettings s = o.race;
    PrepStep step;
    RaceOutcome out;
    PrepNext next = PrepNext::RaceOriginal;
    if (o.preprocess) {
        next = simplify_and_send(f, o, ranks, started, &step, &s, &out);
        if (next == PrepNext::Done) {
            remove_prep_files(&step.files);
            return finish(out, o.race, now_seconds() - started, "");
        }
    }
    const bool simplified = next == PrepNext::RaceSimplified;
    Root r{simplified ? step.simplified : f, s, ranks - 1, {}, -1, 0, 0};
    std::string where;
    root_race(&r, &out, &where);
    const bool extended = !simplified || extend_winner(f, o, step, &out);
    if (simplified && out.end == RaceEnd::Answer) where += ", on satprep's output";
    root_stop(&r, ranks, extended ? kStopEnd : kStopRaceOriginal, &out);
    if (!extended) {
        const double cpu = out.cpuSeconds;
        const int processes = out.processes;
        Root again{f, o.race, ranks - 1, {}, -1, 0, 0};
        root_race(&again, &out, &where);
        root_stop(&again, ranks, kStopEnd, &out);
        out.cpuSeconds += cpu;
        out.processes += processes;
    }
    remove_prep_files(&step.files);
    return finish(out, o.race, now_seconds() - started, where);
}

} // namespace

int run_mpi(PortfolioOptions o) {
    MPI_Init(nullptr, nullptr);
    int rank = 0, ranks = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &ranks);
    // Only rank 0 writes the answer; the other ranks' reports go to standard error.
    if (rank != 0) dup2(2, 1);

    std::string text, error;
    CnfFormula f;
    int status = 1;
    if (!share_input(rank, o.file, &f, &text)) {
        // rank 0 has said why
    } else if (!input_memfd(text, &o.race.childFile, &error)) {
        std::fprintf(stderr, "satfolio: rank %d: %s\n", rank, error.c_str());
        MPI_Abort(MPI_COMM_WORLD, 1);
    } else {
        text.clear();
        text.shrink_to_fit();
        const int perRank = o.count > 0 ? o.count : 1;
        o.race.label = "rank " + std::to_string(rank) + ": ";
        o.race.configs = pick_configs(o, perRank, rank, ranks);
        const std::string names = config_names(o.race.configs);
        report(o.race.label,
               "racing " + (names.empty() ? "nothing (more ranks than configurations)" : names));
        status = rank == 0 ? run_root(f, o, ranks) : run_other_rank(f, o, rank);
    }
    MPI_Finalize();
    return status;
}
