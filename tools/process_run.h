// Runs a program to its end or to a wall-clock limit, capturing its output.
#pragma once

#include <string>
#include <vector>

struct RunOutcome {
  bool started = false;   // false: the program could not be started (missing, not executable)
  bool timedOut = false;  // killed at the limit
  int exitStatus = 0;     // exit code, or -signal when a signal ended it
  double cpuSeconds = 0;  // user + system time of the child
  std::string out, err;
};

// Runs argv[0] with `argv` (found on PATH), standard input empty, collecting
// both outputs; kills it (SIGKILL) once `timeoutSeconds` of wall time pass.
RunOutcome run_program(const std::vector<std::string>& argv, double timeoutSeconds);

// What the file open at `fd` holds from its start, at most `limit` bytes (the
// captured output of a finished program).
std::string read_file_start(int fd, size_t limit);

// The command as a shell line, for reproducing a run by hand.
std::string shell_command(const std::vector<std::string>& argv);
