// satfolio --cube over MPI: rank 0 simplifies the formula with satprep and
// sends every rank what satprep left (as it sent the input); it then cuts
// that, keeps the queue, runs parts of its own (--jobs, default 1) and hands
// one part at a time to every other rank that asks; the parts' results,
// models and proofs come back to it.
//
// Messages: a worker sends Result (the first one empty) to ask for work and
// gets Job or Stop; a Stop, even in the middle of a part, is answered by Done,
// after which the worker sends nothing. Rank 0 ends by sending Stop to every
// worker and receiving until every Done has come, so nothing is left unmatched.
#include <mpi.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "children.h"
#include "portfolio.h"

namespace {

enum Tag { kTagResult = 11, kTagJob = 12, kTagStop = 13, kTagDone = 14 };
// What rank 0 tells every rank once satprep has run: the formula to cut, or
// that satprep answered alone.
enum Plan { kCutInput, kCutSimplified, kPrepAnswered };
constexpr double kPollSeconds = 0.02;

// A result: these ints, then the model, then the proof's bytes.
enum ResultField {
    kNode,
    kVerdict,
    kTrusted,
    kOverBudget,
    kCpuMillis,
    kWallMillis,
    kModelSize,
    kHeader
};

std::vector<char> result_message(const PartResult &r) {
    int head[kHeader];
    head[kNode] = r.node;
    head[kVerdict] = static_cast<int>(r.verdict);
    head[kTrusted] = r.trusted;
    head[kOverBudget] = r.overBudget;
    head[kCpuMillis] = static_cast<int>(r.cpuSeconds * 1000);
    head[kWallMillis] = static_cast<int>(r.wallSeconds * 1000);
    head[kModelSize] = static_cast<int>(r.model.size());
    std::vector<char> m(sizeof head + r.model.size() * sizeof(int) + r.proof.size());
    std::memcpy(m.data(), head, sizeof head);
    if (!r.model.empty())
        std::memcpy(m.data() + sizeof head, r.model.data(), r.model.size() * sizeof(int));
    if (!r.proof.empty())
        std::memcpy(m.data() + sizeof head + r.model.size() * sizeof(int), r.proof.data(),
                    r.proof.size());
    return m;
}

PartResult read_result(const std::vector<char> &m, int from) {
    int head[kHeader];
    std::memcpy(head, m.data(), sizeof head);
    PartResult r;
    r.node = head[kNode];
    r.verdict = static_cast<Verdict>(head[kVerdict]);
    r.trusted = head[kTrusted] != 0;
    r.overBudget = head[kOverBudget] != 0;
    r.cpuSeconds = head[kCpuMillis] / 1000.0;
    r.wallSeconds = head[kWallMillis] / 1000.0;
    r.model.resize(static_cast<size_t>(head[kModelSize]));
    const size_t modelBytes = r.model.size() * sizeof(int);
    if (modelBytes) std::memcpy(r.model.data(), m.data() + sizeof head, modelBytes);
    r.proof.assign(m.begin() + static_cast<long>(sizeof head + modelBytes), m.end());
    if (!r.trusted) r.problem = "(on rank " + std::to_string(from) + ")";
    return r;
}

// Receives the waiting message of this tag (whatever its source) whole.
std::vector<char> receive(int source, int tag, int *from) {
    MPI_Status st;
    MPI_Probe(source, tag, MPI_COMM_WORLD, &st);
    int n = 0;
    MPI_Get_count(&st, MPI_BYTE, &n);
    std::vector<char> m(static_cast<size_t>(n));
    MPI_Recv(m.data(), n, MPI_BYTE, st.MPI_SOURCE, tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    *from = st.MPI_SOURCE;
    return m;
}


void send_bytes(const std::vector<char> &m, int to, int tag) {
    MPI_Send(m.data(), static_cast<int>(m.size()), MPI_BYTE, to, tag, MPI_COMM_WORLD);
}

void take_stop() {
    int from = 0;
    receive(0, kTagStop, &from);
    send_bytes({}, 0, kTagDone);
}

// A worker rank: asks for a part, runs it, sends its result back, until Stop.
// A signal stops the part at hand; rank 0, signalled too, sends Stop.
int run_worker(PartRunner *runner) {
    PartResult result; // node -1: nothing done yet
    for (;;) {
        send_bytes(result_message(result), 0, kTagResult);
        while (!message_waiting(0, kTagJob) && !message_waiting(0, kTagStop))
            pause_for_signals(kPollSeconds);
        if (message_waiting(0, kTagStop)) {
            take_stop();
            return 0;
        }
        int from = 0;
        std::vector<char> m = receive(0, kTagJob, &from);
        std::vector<int> job(m.size() / sizeof(int));
        std::memcpy(job.data(), m.data(), job.size() * sizeof(int));
        std::vector<std::unique_ptr<PartJob>> jobs;
        jobs.push_back(std::make_unique<PartJob>());
        std::string error;
        result = PartResult{};
        result.node = job[0];
        const std::vector<int> cube(job.begin() + 3, job.end());
        if (!part_start(runner, job[0], cube, {job[1] / 1000.0, job[2]}, jobs[0].get(), &error)) {
            result.trusted = false;
            result.problem = "not started: " + error;
            continue;
        }
        for (;;) {
            std::vector<PartResult> ended = parts_reap(runner, jobs);
            if (!ended.empty()) {
                result = std::move(ended[0]);
                break;
            }
            if (message_waiting(0, kTagStop)) {
                parts_stop(runner, jobs);
                take_stop();
                return 0;
            }
            if (pause_for_signals(kPollSeconds) != 0) parts_stop(runner, jobs); // then wait for Stop
            if (jobs.empty()) {
                while (!message_waiting(0, kTagStop))
                    pause_for_signals(kPollSeconds);
                take_stop();
                return 0;
            }
        }
    }
}

struct Worker {
    int node = -1; // the part it runs, or -1
    double since = 0;
    bool idle = false; // asked for work, none sent yet
};

// Rank 0: `f` is the input, or satprep's output as `prep` says.
int run_root(PortfolioOptions &o, const CnfFormula &f, const CubePrep &prep, double started,
             PartRunner *runner, int ranks) {
    Conquer c;
    std::string proofPath;
    if (!conquer_setup(&c, o, f, prep, started, o.cube.jobs + ranks - 1, *runner, &proofPath))
        MPI_Abort(MPI_COMM_WORLD, 1);
    report("", "conquering with " +
                   std::string(solver_configs()[static_cast<size_t>(runner->config)].name) +
                   " on " + std::to_string(ranks) + " ranks, " + std::to_string(o.cube.jobs) +
                   " parts at once on rank 0");
    conquer_begin(&c);
    std::vector<Worker> workers(static_cast<size_t>(ranks));
    std::vector<std::unique_ptr<PartJob>> jobs;
    double cpu = prep.outcome.cpuSeconds;
    int processes = prep.files ? 1 : 0, signal = 0;
    auto take = [&](PartResult res) {
        cpu += res.cpuSeconds;
        if (res.node >= 0) ++processes;
        if (res.node >= 0) conquer_take(&c, std::move(res));
    };
    for (;;) {
        int node = 0, from = 0;
        PartBudget budget;
        while (message_waiting(MPI_ANY_SOURCE, kTagResult)) {
            std::vector<char> m = receive(MPI_ANY_SOURCE, kTagResult, &from);
            workers[static_cast<size_t>(from)] = Worker{-1, 0, true};
            take(read_result(m, from));
        }
        for (int r = 1; r < ranks; ++r) {
            Worker &w = workers[static_cast<size_t>(r)];
            if (!w.idle || !conquer_next(&c, &node, &budget)) continue;
            std::vector<int> job = {node, static_cast<int>(budget.wall * 1000), budget.cpu};
            const std::vector<int> &cube = c.tree.nodes[static_cast<size_t>(node)].cube;
            job.insert(job.end(), cube.begin(), cube.end());
            MPI_Send(job.data(), static_cast<int>(job.size() * sizeof(int)), MPI_BYTE, r, kTagJob,
                     MPI_COMM_WORLD);
            w = Worker{node, now_seconds(), false};
        }
        std::string error;
        while (static_cast<int>(jobs.size()) < o.cube.jobs && conquer_next(&c, &node, &budget)) {
            auto job = std::make_unique<PartJob>();
            if (!part_start(runner, node, c.tree.nodes[static_cast<size_t>(node)].cube, budget,
                            job.get(), &error)) {
                ++c.failed;
                report("", "part " + std::to_string(node) + " not started: " + error);
                continue;
            }
            jobs.push_back(std::move(job));
        }
        for (PartResult &res : parts_reap(runner, jobs))
            take(std::move(res));
        std::vector<RunningPart> running = running_parts(jobs);
        for (const Worker &w : workers)
            if (w.node >= 0) running.push_back({w.node, w.since});
        conquer_check_exhausted(&c, static_cast<int>(running.size()));
        if (c.end == ConquerEnd::Running) conquer_tick(&c, running);
        if (c.end != ConquerEnd::Running) break;
        if (int sig = pause_for_signals(kPollSeconds); sig != 0) {
            c.end = ConquerEnd::Signal;
            signal = sig;
            break;
        }
    }
    cpu += parts_stop(runner, jobs);
    for (int r = 1; r < ranks; ++r) {
        send_bytes(std::vector<char>(1), r, kTagStop);
    }
    // Results still on their way count for the processor time only.
    for (int done = 0; done < ranks - 1;) {
        MPI_Status st;
        MPI_Probe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &st);
        int from = 0;
        std::vector<char> m = receive(st.MPI_SOURCE, st.MPI_TAG, &from);
        if (st.MPI_TAG == kTagDone)
            ++done;
        else if (st.MPI_TAG == kTagResult)
            cpu += read_result(m, from).cpuSeconds;
    }
    return conquer_finish(&c, o, proofPath, signal, cpu, processes);
}

} // namespace

int run_mpi_conquer(PortfolioOptions o) {
    MPI_Init(nullptr, nullptr);
    int rank = 0, ranks = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &ranks);
    if (rank != 0) dup2(2, 1); // only rank 0 writes the answer

    std::string text, error;
    CnfFormula f;
    int status = 1;
    PartRunner runner = runner_settings(o);
    if (!share_input(rank, o.file, &f, &text)) {
        // rank 0 has said why
    } else if (o.named.size() > 1) {
        if (rank == 0)
            std::fprintf(stderr, "satfolio: --cube runs one configuration per part: name one\n");
    } else {
        // Rank 0 simplifies; when satprep leaves a formula, every rank gets it
        // as it got the input.
        const double started = now_seconds();
        CubePrep prep;
        prep.original = &f;
        PrepFiles files;
        CnfFormula simplified;
        const CnfFormula *cut = &f;
        int plan = kCutInput;
        if (o.preprocess) {
            if (rank == 0) {
                cube_simplify(o, f, &text, started, &files, &prep.outcome);
                plan = prep.outcome.end == PrepEnd::Simplified ? kCutSimplified
                       : prep.outcome.end == PrepEnd::Failed   ? kCutInput
                                                               : kPrepAnswered;
            }
            MPI_Bcast(&plan, 1, MPI_INT, 0, MPI_COMM_WORLD);
        }
        if (plan == kCutSimplified) {
            if (share_input(rank, files.out, &simplified, &text)) {
                cut = &simplified;
                prep.files = &files;
                if (rank == 0) report("", prep_summary(f, simplified, prep.outcome));
            } else if (rank == 0) {
                report("", "satprep's output is unreadable, conquering the original formula");
            }
        }
        text.clear();
        text.shrink_to_fit();
        if (plan == kPrepAnswered) {
            status = rank == 0 ? prep_answer(o, prep.outcome, files, started) : 0;
        } else if (!runner_open(&runner, *cut, o.race.proofDir, &error)) {
            std::fprintf(stderr, "satfolio: rank %d: %s\n", rank, error.c_str());
            MPI_Abort(MPI_COMM_WORLD, 1);
        } else {
            status =
                rank == 0 ? run_root(o, *cut, prep, started, &runner, ranks) : run_worker(&runner);
            runner_close(&runner);
        }
        remove_prep_files(&files);
    }
    MPI_Finalize();
    return status;
}
