// satfolio over MPI: rank 0 reads the formula and sends it to every rank, each
// rank races its share of the configurations on its own host, and rank 0 takes
// the first answer that checks, tells every rank to stop, and prints it.
//
// Messages: every rank other than 0 sends rank 0 exactly one result (its
// answer, or none) and receives exactly one stop, so nothing is left
// unmatched when the job ends.
#include <mpi.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "children.h"
#include "portfolio.h"

namespace {

constexpr int kTagResult = 1;
constexpr int kTagStop = 2;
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

int pause_for_signals(double seconds) {
    const time_t whole = static_cast<time_t>(seconds);
    timespec ts{whole, static_cast<long>((seconds - static_cast<double>(whole)) * 1e9)};
    siginfo_t info{};
    int sig = sigtimedwait(&race_signals(), &info, &ts);
    return sig == SIGINT || sig == SIGTERM || sig == SIGHUP ? sig : 0;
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

int run_other_rank(const CnfFormula &f, const RaceSettings &s) {
    bool stopped = false;
    auto poll = [&stopped] {
        if (!message_waiting(0, kTagStop)) return false;
        int stop = 0;
        MPI_Recv(&stop, 1, MPI_INT, 0, kTagStop, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        stopped = true;
        return true;
    };
    RaceOutcome out;
    run_race(f, s, poll, kPollSeconds, &out);
    std::vector<int> m = result_message(out);
    MPI_Send(m.data(), static_cast<int>(m.size()), MPI_INT, 0, kTagResult, MPI_COMM_WORLD);
    while (!stopped && !poll())
        if (pause_for_signals(kPollSeconds) != 0) break; // mpirun is ending the job
    return 0;
}

struct Root {
    const CnfFormula &f;
    int pending = 0; // ranks whose result has not come
    RaceOutcome remote;
    int remoteRank = -1;
    double cpuSeconds = 0;
    int processes = 0;
};

// Takes one rank's result; its answer is checked here again before it can win.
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

int run_root(const CnfFormula &f, const RaceSettings &s, int ranks) {
    Root r{f, ranks - 1, {}, -1, 0, 0};
    auto poll = [&r] {
        while (r.pending > 0 && r.remoteRank < 0 && message_waiting(MPI_ANY_SOURCE, kTagResult))
            take_result(&r);
        return r.remoteRank >= 0;
    };
    const double started = now_seconds();
    RaceOutcome out;
    run_race(f, s, poll, kPollSeconds, &out);
    // This rank ran out of configurations: the others may still answer.
    if (out.end == RaceEnd::Exhausted) {
        const double deadline = s.limitSeconds > 0 ? started + s.limitSeconds : 0;
        while (!poll() && r.pending > 0) {
            if (deadline > 0 && now_seconds() >= deadline) {
                out.end = RaceEnd::Limit;
                break;
            }
            if (int sig = pause_for_signals(kPollSeconds); sig != 0) {
                out.end = RaceEnd::Signal;
                out.signal = sig;
                break;
            }
        }
    }
    for (int rank = 1; rank < ranks; ++rank) {
        int stop = 1;
        MPI_Send(&stop, 1, MPI_INT, rank, kTagStop, MPI_COMM_WORLD);
    }
    while (r.pending > 0)
        take_result(&r);
    std::string where;
    if (r.remoteRank >= 0) {
        const double cpu = out.cpuSeconds;
        const int processes = out.processes;
        out = r.remote;
        out.cpuSeconds = cpu;
        out.processes = processes;
        where = " on rank " + std::to_string(r.remoteRank);
    } else if (out.end == RaceEnd::Answer) {
        where = " on rank 0";
    }
    out.cpuSeconds += r.cpuSeconds;
    out.processes += r.processes;
    return finish(out, s, now_seconds() - started, where);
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
        status = rank == 0 ? run_root(f, o.race, ranks) : run_other_rank(f, o.race);
    }
    MPI_Finalize();
    return status;
}
