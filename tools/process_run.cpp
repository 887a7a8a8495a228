/*
 * Runs a child process with both outputs going to in-memory files, waits for it under a deadline
 * and reads the files back once it has ended. As the outputs are not pipes, the child cannot block
 * on a full one and the parent need not read while it waits. The signal mask is changed for the
 * length of a run and restored before returning.
 */
#include "process_run.h"

#include <cctype>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double now_seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// Output beyond this is cut: a runaway program must not exhaust memory here.
constexpr size_t kMaxCapture = size_t{256} << 20;

}  // namespace

std::string read_file_start(int fd, size_t limit) {
  std::string s;
  off_t size = lseek(fd, 0, SEEK_END);
  if (size <= 0) return s;
  s.resize(static_cast<size_t>(size) < limit ? static_cast<size_t>(size) : limit);
  size_t done = 0;
  while (done < s.size()) {
    // A read may return less than asked, hence the loop; an error or early end leaves what was
    // read so far.
    ssize_t got = pread(fd, s.data() + done, s.size() - done, static_cast<off_t>(done));
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  s.resize(done);
  return s;
}

RunOutcome run_program(const std::vector<std::string>& argv, double timeoutSeconds) {
  RunOutcome r;
  int outFd = memfd_create("stdout", MFD_CLOEXEC);
  int errFd = memfd_create("stderr", MFD_CLOEXEC);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // SIGCHLD stays blocked so that sigtimedwait can sleep until the child ends.
  sigset_t chld, old;
  sigemptyset(&chld);
  sigaddset(&chld, SIGCHLD);
  // Blocked before the fork, so a child that ends at once leaves the signal pending.
  sigprocmask(SIG_BLOCK, &chld, &old);
  // A close-on-exec pipe tells a failed exec apart from a program that exits 127.
  int execPipe[2] = {-1, -1};
  bool ready = outFd >= 0 && errFd >= 0 && pipe2(execPipe, O_CLOEXEC) == 0;
  pid_t pid = ready ? fork() : -1;
  if (pid == 0) {
    // The signal mask survives exec, so the program would otherwise start with SIGCHLD blocked.
    sigprocmask(SIG_SETMASK, &old, nullptr);
    int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    execvp(args[0], args.data());
    ssize_t ignored = write(execPipe[1], "x", 1);
    (void)ignored;
    _exit(127);
  }
  // The parent's write end has to go first: while it is open, the read below would never see the
  // end of the pipe after a successful exec.
  if (execPipe[1] >= 0) close(execPipe[1]);
  char execFailed = 0;
  if (pid > 0 && read(execPipe[0], &execFailed, 1) == 1) {
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  if (execPipe[0] >= 0) close(execPipe[0]);
  if (pid > 0) {
    r.started = true;
    const double deadline = now_seconds() + timeoutSeconds;
    int status = 0;
    rusage usage{};
    for (;;) {
      // Checked before each sleep, since a wake-up can also come from another child's SIGCHLD.
      pid_t got = wait4(pid, &status, WNOHANG, &usage);
      if (got == pid) break;
      double left = deadline - now_seconds();
      if (left <= 0) {
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &usage);
        r.timedOut = true;
        break;
      }
      timespec ts;
      ts.tv_sec = static_cast<time_t>(left);
      // The fraction of a second in nanoseconds: 2.25 s left gives 2 and 250000000.
      ts.tv_nsec = static_cast<long>((left - static_cast<double>(ts.tv_sec)) * 1e9);
      sigtimedwait(&chld, nullptr, &ts);
    }
    r.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    r.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    r.out = read_file_start(outFd, kMaxCapture);
    r.err = read_file_start(errFd, kMaxCapture);
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (outFd >= 0) close(outFd);
  if (errFd >= 0) close(errFd);
  return r;
}

std::string shell_command(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& a : argv) {
    if (!line.empty()) line += ' ';
    // An empty argument is quoted as '' so that it does not vanish from the line.
    bool plain = !a.empty();
    for (char ch : a) plain = plain && (isalnum(static_cast<unsigned char>(ch)) || ch == '/' || ch == '.' || ch == '-' || ch == '_');
    line += plain ? a : "'" + a + "'";
  }
  return line;
}
