// Runs the crandelvox program with its standard output and standard error
// captured separately, and names the fixture files.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// RunCrandelvox sends the child's two streams to temporary files, waits for it to end, then loads
// both through ReadWholeFile into a CrandelvoxRun and deletes them.
extern char** environ;

struct CrandelvoxRun {
    int status;  // exit status, -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// A file that cannot be opened yields an empty string, not an error.
inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline CrandelvoxRun RunCrandelvox(const std::vector<std::string>& args) {
    // The pid keeps test processes running at once apart; calls within one process share these
    // names, so they must not overlap.
    std::string base = std::string(P_tmpdir) + "/crandelvox_test_" + std::to_string(getpid());
    std::string out_path = base + ".out", err_path = base + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> all{CRANDELVOX_BIN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `all`, which must stay unchanged until the spawn
    // returns.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Status -1 also stands when the spawn itself fails.
    CrandelvoxRun r{-1, "", ""};
    pid_t pid;
    if (posix_spawn(&pid, CRANDELVOX_BIN, &actions, nullptr, argv.data(), environ) == 0) {
        int st = 0;
        // Waiting first ensures the child has finished writing before its files are read.
        waitpid(pid, &st, 0);
        if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = ReadWholeFile(out_path);
    r.err = ReadWholeFile(err_path);
    std::remove(out_path.c_str());
    std::remove(err_path.c_str());
    return r;
}

inline std::string CrandelvoxFixture(const std::string& name) {
    return std::string(FIXTURES_DIR) + "/crandelvox/" + name;
}
