// Stop signals end the search as its own time limit does: the same lines,
// "s UNKNOWN" and exit status 0, never a verdict of an unfinished search. A
// second SIGINT ends the program at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "run_velmora.h"

namespace {

struct Child {
    pid_t pid;
    int in;  // write end of its standard input, -1 when it reads a file
    int out; // read end of its standard output
};

// Starts velmora with args; its standard error is dropped. cpuSoftLimit > 0
// sets a soft processor-time limit, as `ulimit -S -t` does.
Child Spawn(const std::vector<std::string> &args, bool pipeStdin, int cpuSoftLimit = 0) {
    int out[2], in[2] = {-1, -1};
    if (pipe(out) != 0 || (pipeStdin && pipe(in) != 0)) return {-1, -1, -1};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        if (pipeStdin) dup2(in[0], 0);
        int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 2);
        for (int fd : {out[0], out[1], in[0], in[1], devNull})
            if (fd > 2) close(fd);
        if (cpuSoftLimit > 0) {
            rlimit lim{rlim_t(cpuSoftLimit), RLIM_INFINITY};
            setrlimit(RLIMIT_CPU, &lim);
        }
        std::vector<char *> argv = {const_cast<char *>(VELMORA_BIN)};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(VELMORA_BIN, argv.data());
        _exit(127);
    }
    close(out[1]);
    if (pipeStdin) close(in[0]);
    return {pid, in[1], out[0]};
}

// Waits up to 60 s for the child to end (killing it after that, which fails
// the test), then collects its output; small enough to wait in the pipe.
int Finish(const Child &child, std::string *out) {
    int st = 0;
    for (int i = 0; i < 6000 && waitpid(child.pid, &st, WNOHANG) == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (waitpid(child.pid, &st, WNOHANG) == 0) {
        ADD_FAILURE() << "velmora did not stop";
        kill(child.pid, SIGKILL);
        waitpid(child.pid, &st, 0);
    }
    char buf[4096];
    for (ssize_t n; (n = read(child.out, buf, sizeof buf)) > 0;)
        out->append(buf, size_t(n));
    close(child.out);
    if (child.in >= 0) close(child.in);
    return st;
}

// The signals the process catches, from /proc: the handlers are in place
// once main has started, and SIGINT's is gone once the first one was taken.
unsigned long long CaughtSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    return 0;
}

constexpr unsigned long long Bit(int sig) {
    return 1ull << (sig - 1);
}

// Waits up to 60 s for the caught-signal mask to have (or lack) the bits.
bool WaitForCaught(pid_t pid, unsigned long long bits, bool present) {
    for (int i = 0; i < 6000; i++) {
        if (((CaughtSignals(pid) & bits) == bits) == present) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Pigeonhole: holes+1 pigeons in holes holes, unsatisfiable and far beyond
// what the search finishes in a test's time for 11 holes.
std::string WritePigeonhole(int holes) {
    char path[] = "/tmp/velmora_php_XXXXXX";
    int fd = mkstemp(path);
    FILE *f = fdopen(fd, "w");
    const int pigeons = holes + 1;
    auto var = [holes](int p, int h) { return p * holes + h + 1; };
    fprintf(f, "p cnf %d %d\n", pigeons * holes, pigeons + holes * pigeons * (pigeons - 1) / 2);
    for (int p = 0; p < pigeons; p++) {
        for (int h = 0; h < holes; h++)
            fprintf(f, "%d ", var(p, h));
        fprintf(f, "0\n");
    }
    for (int h = 0; h < holes; h++)
        for (int a = 0; a < pigeons; a++)
            for (int b = a + 1; b < pigeons; b++)
                fprintf(f, "-%d -%d 0\n", var(a, h), var(b, h));
    fclose(f);
    return path;
}

// Each line up to its first '=': what is printed, without the figures.
std::vector<std::string> Shape(const std::string &out) {
    std::vector<std::string> shape;
    for (const std::string &l : SplitLines(out))
        shape.push_back(l.substr(0, l.find('=')));
    return shape;
}

constexpr unsigned long long kStopSignals = Bit(SIGINT) | Bit(SIGTERM) | Bit(SIGXCPU);

TEST(VelmoraSignals, StopSignalsEndTheSearchAsItsTimeLimitDoes) {
    std::string php = WritePigeonhole(11);
    // What the run prints when its own limit stops it.
    VelmoraRun limited = RunVelmora({php, "-cutOff", "0"});
    ASSERT_EQ(limited.status, 0);
    std::vector<std::string> expected = Shape(limited.out);
    ASSERT_EQ(expected.size(), 11u) << limited.out;
    EXPECT_EQ(expected[8], "s UNKNOWN");

    struct Case {
        int sig; // 0: none sent, the soft processor-time limit sends SIGXCPU
        int cpuSoftLimit;
    };
    for (Case c : {Case{SIGINT, 0}, Case{SIGTERM, 0}, Case{SIGXCPU, 0}, Case{0, 1}}) {
        Child child = Spawn({php}, false, c.cpuSoftLimit);
        ASSERT_GT(child.pid, 0);
        if (c.sig) {
            ASSERT_TRUE(WaitForCaught(child.pid, kStopSignals, true));
            std::this_thread::sleep_for(std::chrono::milliseconds(200)); // into the search
            kill(child.pid, c.sig);
        }
        std::string out;
        int st = Finish(child, &out);
        ASSERT_TRUE(WIFEXITED(st)) << "signal " << c.sig << " ended the program";
        EXPECT_EQ(WEXITSTATUS(st), 0) << c.sig;
        EXPECT_EQ(Shape(out), expected) << "signal " << c.sig << "\n" << out;
    }
    remove(php.c_str());
}

// Signals that come while the formula is still being read: the first SIGINT
// lets reading finish and stops the search at once; a second one ends the
// program without waiting.
TEST(VelmoraSignals, SignalsWhileReading) {
    const std::string head = "p cnf 3 2\n1 -2 0\n";
    const std::string tail = "2 3 0\n";

    Child once = Spawn({"-"}, true);
    ASSERT_GT(once.pid, 0);
    ASSERT_EQ(write(once.in, head.data(), head.size()), ssize_t(head.size()));
    ASSERT_TRUE(WaitForCaught(once.pid, kStopSignals, true));
    kill(once.pid, SIGINT);
    ASSERT_TRUE(WaitForCaught(once.pid, Bit(SIGINT), false)); // taken
    ASSERT_EQ(write(once.in, tail.data(), tail.size()), ssize_t(tail.size()));
    close(once.in);
    once.in = -1;
    std::string out;
    int st = Finish(once, &out);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
    std::vector<std::string> lines = SplitLines(out);
    ASSERT_EQ(lines.size(), 11u) << out;
    EXPECT_EQ(lines[0], "c Input File : <stdin>");
    EXPECT_EQ(lines[8], "s UNKNOWN");

    Child twice = Spawn({"-"}, true);
    ASSERT_GT(twice.pid, 0);
    ASSERT_EQ(write(twice.in, head.data(), head.size()), ssize_t(head.size()));
    ASSERT_TRUE(WaitForCaught(twice.pid, kStopSignals, true));
    kill(twice.pid, SIGINT);
    ASSERT_TRUE(WaitForCaught(twice.pid, Bit(SIGINT), false));
    kill(twice.pid, SIGINT);
    out.clear();
    st = Finish(twice, &out);
    ASSERT_TRUE(WIFSIGNALED(st)) << out;
    EXPECT_EQ(WTERMSIG(st), SIGINT);
    EXPECT_EQ(out, "");
}

} // namespace
