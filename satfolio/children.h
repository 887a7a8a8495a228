// Child processes of the race: each in a process group of its own, with its
// standard output and error kept in memory files, so that stopping a child
// stops everything it started and no pipe can fill up while it runs.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

struct Child {
    pid_t pid = -1; // also its process group
    int outFd = -1, errFd = -1;
    double startedAt = 0;
    // Set once reaped:
    int exitStatus = 0; // exit code, or -signal when a signal ended it
    double cpuSeconds = 0;
    double wallSeconds = 0;
};

// Signals satfolio waits for instead of catching them: SIGCHLD, SIGINT,
// SIGTERM and SIGHUP. Blocked first thing in main (before any thread starts),
// so that no thread of an MPI library takes them.
void block_race_signals();
const sigset_t &race_signals();

// Waits up to `seconds` for one of the race signals: the number of SIGINT,
// SIGTERM or SIGHUP when one came (it is taken from the pending set), else 0
// (time up, or SIGCHLD: a child may have ended). Needs block_race_signals.
int pause_for_signals(double seconds);

// Seconds on the monotonic clock: differences are elapsed wall time.
double now_seconds();

// An unnamed file in `dir`, so that nothing can stay behind whatever ends
// satfolio, SIGKILL included: the kernel frees it with the last descriptor.
// Where the file system cannot make unnamed files, a named one is removed the
// moment it is made. Programs reach it through fd_path. With `closeOnExec` a
// child inherits it only when child_exec keeps it for that child; without,
// every child does. -1 with *error set when no file can be made.
int open_unnamed_file(const std::string &dir, bool closeOnExec, std::string *error);

// "/proc/self/fd/N": the name of descriptor `fd` here and in every child that
// inherits it.
std::string fd_path(int fd);

// Starts argv[0] (a path, no search, no shell) with standard input from
// /dev/null. `keepFds` are close-on-exec descriptors this child alone
// inherits (at the same numbers); -1 among them is passed over. False with `error` set when it cannot
// be started.
bool child_exec(Child *c, const std::vector<std::string> &argv, const std::vector<int> &keepFds,
                std::string *error);

// Runs `work` in a forked copy of this process, its result written to the
// child's standard output; the exit status is `work`'s return value.
bool child_fork(Child *c, const std::function<int(int outFd)> &work, std::string *error);

// True when the child has ended; it is then reaped, and whatever is left of
// its process group is killed first.
bool child_try_reap(Child *c);

// Waits until the child has ended, then reaps it as child_try_reap does.
void child_wait(Child *c);

// SIGTERM to every group, SIGKILL to those still there after `graceSeconds`,
// and every child reaped.
void children_stop(std::vector<Child *> &running, double graceSeconds);

// What the child wrote (at most a few hundred megabytes), and its files closed.
std::string child_output(const Child &c);
std::string child_error_start(const Child &c);
void child_close(Child *c);
