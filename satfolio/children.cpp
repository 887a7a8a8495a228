#include "children.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process_run.h"

namespace {

sigset_t raceSignals;

// Output beyond this is cut: a runaway solver must not exhaust memory here.
constexpr size_t kMaxCapture = size_t{256} << 20;

// In the new child, before it runs anything else: its own process group, death
// when satfolio dies (even by SIGKILL), the signal mask and handlers of a
// fresh program, and the standard files.
void prepare_child(pid_t parent, int outFd, int errFd) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    for (int sig : {SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
}

bool open_outputs(Child *c, std::string *error) {
    c->outFd = memfd_create("satfolio-out", MFD_CLOEXEC);
    c->errFd = memfd_create("satfolio-err", MFD_CLOEXEC);
    if (c->outFd >= 0 && c->errFd >= 0) return true;
    *error = "no memory file for the output";
    child_close(c);
    return false;
}

// The parent's half of a start: the group is set here too, so that a stop
// that comes before the child ran can already reach it.
void started(Child *c, pid_t pid) {
    c->pid = pid;
    setpgid(pid, pid);
    c->startedAt = now_seconds();
}

// Kills what is left of the child's group, then waits for the child itself.
void reap(Child *c) {
    kill(-c->pid, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(c->pid, &status, 0, &usage);
    c->exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    c->cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    c->wallSeconds = now_seconds() - c->startedAt;
    c->pid = -1;
}

} // namespace

void block_race_signals() {
    sigemptyset(&raceSignals);
    for (int sig : {SIGCHLD, SIGINT, SIGTERM, SIGHUP})
        sigaddset(&raceSignals, sig);
    sigprocmask(SIG_BLOCK, &raceSignals, nullptr);
}

const sigset_t &race_signals() {
    return raceSignals;
}

int pause_for_signals(double seconds) {
    if (seconds < 0) seconds = 0;
    const time_t whole = static_cast<time_t>(seconds);
    timespec ts{whole, static_cast<long>((seconds - static_cast<double>(whole)) * 1e9)};
    siginfo_t info{};
    int sig = sigtimedwait(&raceSignals, &info, &ts);
    return sig == SIGINT || sig == SIGTERM || sig == SIGHUP ? sig : 0;
}

double now_seconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

int open_unnamed_file(const std::string &dir, bool closeOnExec, std::string *error) {
    const int cloexec = closeOnExec ? O_CLOEXEC : 0;
    int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | cloexec, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        std::string name = dir + "/satfolio-XXXXXX";
        fd = mkostemp(name.data(), cloexec);
        if (fd >= 0) unlink(name.c_str());
    }
    if (fd < 0) *error = "no file in " + dir + " (" + std::strerror(errno) + ")";
    return fd;
}

std::string fd_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool child_exec(Child *c, const std::vector<std::string> &argv, const std::vector<int> &keepFds,
                std::string *error) {
    if (!open_outputs(c, error)) return false;
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    // A close-on-exec pipe tells a failed exec apart from a program that exits 127.
    int execPipe[2];
    if (pipe2(execPipe, O_CLOEXEC) != 0) {
        *error = "no pipe";
        child_close(c);
        return false;
    }
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        prepare_child(parent, c->outFd, c->errFd);
        for (int fd : keepFds)
            if (fd >= 0) fcntl(fd, F_SETFD, 0);
        execv(args[0], args.data());
        char failed = 1;
        ssize_t ignored = write(execPipe[1], &failed, 1);
        (void)ignored;
        _exit(127);
    }
    close(execPipe[1]);
    if (pid < 0) {
        close(execPipe[0]);
        *error = "fork failed";
        child_close(c);
        return false;
    }
    started(c, pid);
    char failed = 0;
    ssize_t got = read(execPipe[0], &failed, 1);
    close(execPipe[0]);
    if (got == 1) {
        waitpid(pid, nullptr, 0);
        c->pid = -1;
        *error = "cannot run " + argv[0];
        child_close(c);
        return false;
    }
    return true;
}

bool child_fork(Child *c, const std::function<int(int outFd)> &work, std::string *error) {
    if (!open_outputs(c, error)) return false;
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        prepare_child(parent, c->outFd, c->errFd);
        _exit(work(1));
    }
    if (pid < 0) {
        *error = "fork failed";
        child_close(c);
        return false;
    }
    started(c, pid);
    return true;
}

bool child_try_reap(Child *c) {
    siginfo_t info{};
    // WNOWAIT keeps the ended child a zombie, so its group id cannot be
    // reused while the rest of the group is killed.
    if (waitid(P_PID, static_cast<id_t>(c->pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid == 0)
        return false;
    reap(c);
    return true;
}

void child_wait(Child *c) {
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(c->pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    reap(c);
}

void children_stop(std::vector<Child *> &running, double graceSeconds) {
    for (Child *c : running)
        kill(-c->pid, SIGTERM);
    const double deadline = now_seconds() + graceSeconds;
    auto reap_ended = [&running] {
        std::erase_if(running, [](Child *c) { return child_try_reap(c); });
    };
    reap_ended();
    while (!running.empty()) {
        double left = deadline - now_seconds();
        if (left <= 0) break;
        if (left > 0.05) left = 0.05; // a SIGCHLD may have gone to the race loop already
        timespec ts{0, static_cast<long>(left * 1e9)};
        sigset_t chld;
        sigemptyset(&chld);
        sigaddset(&chld, SIGCHLD);
        sigtimedwait(&chld, nullptr, &ts);
        reap_ended();
    }
    for (Child *c : running)
        reap(c);
    running.clear();
}

std::string child_output(const Child &c) {
    return read_file_start(c.outFd, kMaxCapture);
}

std::string child_error_start(const Child &c) {
    std::string err = read_file_start(c.errFd, 200);
    size_t nl = err.find('\n');
    return nl == std::string::npos ? err : err.substr(0, nl);
}

void child_close(Child *c) {
    if (c->outFd >= 0) close(c->outFd);
    if (c->errFd >= 0) close(c->errFd);
    c->outFd = c->errFd = -1;
}
